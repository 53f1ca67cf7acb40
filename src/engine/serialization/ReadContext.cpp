/*
 * Tracks where in a document the reader stands and turns failures into JsonError messages that
 * name the place. Scope objects push a segment when constructed and pop it when destroyed, so they
 * must end in the reverse order of their creation. Segments are joined into text on demand by
 * Path, which the failure methods and the unknown-member note call, so entering a value builds no
 * path text.
 */
#include "engine/serialization/ReadContext.h"

#include <nlohmann/json.hpp>

#include "engine/serialization/JsonError.h"

namespace engine::serial {

namespace {

std::string DescribeValue(const Json& value) {
    switch (value.type()) {
        case Json::value_t::null:
            return "null";
        case Json::value_t::object:
            return "an object";
        case Json::value_t::array:
            return "an array";
        // The content is left out, so the message does not grow with the string.
        case Json::value_t::string:
            return "a string";
        case Json::value_t::boolean:
            return value.get<bool>() ? "true" : "false";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
        case Json::value_t::number_float:
            return "the number " + value.dump();
        case Json::value_t::binary:
            return "binary data";
        case Json::value_t::discarded:
            break;
    }
    return "nothing";
}

}  // namespace

ReadContext::MemberScope::MemberScope(ReadContext& context, std::string_view name)
    : context_(context) {
    // If Push throws at the depth limit, nothing was added and this object's destructor does not
    // run, so the path stays balanced.
    context_.Push(Segment{name, 0, false, false});
}

ReadContext::MemberScope::~MemberScope() {
    context_.Pop();
}

ReadContext::PathScope::PathScope(ReadContext& context, std::string_view path) : context_(context) {
    context_.Push(Segment{path, 0, false, true});
}

ReadContext::PathScope::~PathScope() {
    context_.Pop();
}

ReadContext::IndexScope::IndexScope(ReadContext& context, std::size_t index) : context_(context) {
    context_.Push(Segment{{}, index, true, false});
}

ReadContext::IndexScope::~IndexScope() {
    context_.Pop();
}

void ReadContext::Push(Segment segment) {
    // Tested before the segment is added, so the error names the enclosing value and not the one
    // being entered.
    if (path_.size() >= kMaxDepth) {
        Fail("the data is nested more than " + std::to_string(kMaxDepth) +
             " levels deep; no record of this system nests that far, so the document is "
             "malformed");
    }
    path_.push_back(segment);
}

// Segments "a", index 1 and "b" give "a[1].b": an index attaches directly, and a name gets a dot
// unless it comes first.
std::string ReadContext::Path() const {
    std::string path;
    for (const Segment& segment : path_) {
        if (segment.isIndex) {
            path += '[';
            path += std::to_string(segment.index);
            path += ']';
        } else {
            if (!path.empty()) {
                path += '.';
            }
            // A path segment is copied whole because it may hold several steps; a member name is
            // cut to an excerpt.
            path += segment.isPath ? std::string(segment.name) : Excerpt(segment.name);
        }
    }
    return path;
}

std::string ReadContext::Where(const std::string& path) const {
    std::string where = path.empty() ? std::string("the top-level value") : "member '" + path + "'";
    if (!fileName.empty()) {
        where += " in '" + fileName + "'";
    }
    return where;
}

void ReadContext::FailExpected(std::string_view expected, const Json& got) const {
    const std::string path = Path();
    throw JsonError(
        "expected " + std::string(expected) + " for " + Where(path) + ", got " + DescribeValue(got),
        fileName, path);
}

namespace {

// An unknown member has no scope of its own, so its name is joined to the parent's path here; at
// the top level it stands alone.
std::string MemberPath(const std::string& parent, std::string_view member) {
    return parent.empty() ? Excerpt(member) : parent + "." + Excerpt(member);
}

}  // namespace

void ReadContext::NoteUnknownMember(std::string_view member) const {
    if (unknownMembers) {
        unknownMembers->Add(MemberPath(Path(), member));
    }
}

void ReadContext::FailUnknownMember(std::string_view member) const {
    const std::string path = MemberPath(Path(), member);
    throw JsonError("unknown member '" + path + "'" +
                        (fileName.empty() ? std::string() : " in '" + fileName + "'") +
                        ": the record declares no field of that name; correct the name or "
                        "remove the member",
                    fileName, path);
}

void ReadContext::Fail(std::string_view problem) const {
    const std::string path = Path();
    throw JsonError(std::string(problem) + " (" + Where(path) + ")", fileName, path);
}

}  // namespace engine::serial
