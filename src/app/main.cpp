#include "engine/Log.h"

int main() {
    engine::Log::Info("webgrab");
    return 0;
}
