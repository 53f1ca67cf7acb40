// The program of a layer's link check: it links the whole of one layer's library and only the
// layers below it, so a call from that layer into a layer above it fails to link.

int main() {
    return 0;
}
