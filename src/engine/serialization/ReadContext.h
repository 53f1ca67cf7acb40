#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/serialization/JsonFwd.h"

namespace engine::serial {

/// Base of the extra state a reader of a particular kind of file carries for its own codecs
/// (the scene loader's tables of objects, components and assets, for instance). A codec that
/// needs it dynamic_casts ReadContext::extension to its own kind and fails the reading with
/// ReadContext::Fail when it is absent.
class ReadExtension {
  public:
    virtual ~ReadExtension() = default;
};

/// Members that a lenient reading met and no record declares, for the readers of settings
/// files, which warn about each (LogUnknownMembers in JsonRecord.h).
struct UnknownMembers {
    /// Paths kept for messages; later ones are only counted.
    static constexpr std::size_t kKept = 20;
    /// The first kKept member paths, each name an Excerpt: "limits.typo".
    std::vector<std::string> paths;
    /// How many there were in all.
    std::size_t count = 0;

    /// Counts one more, keeping its path while fewer than kKept are kept.
    void Add(std::string path) {
        if (paths.size() < kKept) {
            paths.push_back(std::move(path));
        }
        ++count;
    }
};

/// The state of one reading: its mode, the file being read and where in it the reader is.
/// Codecs keep the member path current with MemberScope and IndexScope and report bad data
/// through the Fail operations, which raise JsonError naming the file and the member path.
/// Not shared between threads.
class ReadContext {
  public:
    /// When set, a member that a record does not declare is an error (scene files, where it is
    /// a typo); otherwise such members are ignored (documents from other writers).
    bool strict = false;
    /// The file or key being read, for messages; empty when unknown.
    std::string fileName;
    /// Not owned; may be null.
    ReadExtension* extension = nullptr;
    /// When set, a lenient reading records here the members it ignores. Not owned; may be null.
    UnknownMembers* unknownMembers = nullptr;
    /// When set, a JSON number read into a text field yields its decimal text (the device
    /// policy document's rule); otherwise it is a value of the wrong kind, as in the files
    /// people write by hand (scenes, materials, device profiles), where it is a slip.
    bool numbersAsText = true;

    /// The deepest member path a reading may reach. Deeper data is rejected with an error
    /// instead of exhausting the stack on a hostile document.
    static constexpr std::size_t kMaxDepth = 256;

    /// Appends a member name to the path for its lifetime.
    /// NOTE: the name is not copied; it must outlive the scope (schema names and the keys of
    /// the document being read both do).
    class MemberScope {
      public:
        MemberScope(ReadContext& context, std::string_view name);
        ~MemberScope();
        MemberScope(const MemberScope&) = delete;
        MemberScope& operator=(const MemberScope&) = delete;

      private:
        ReadContext& context_;
    };

    /// Appends, for its lifetime, a member path an earlier reading of the same document made
    /// (Path() of another context), kept as it is.
    /// NOTE: the path is not copied; it must outlive the scope.
    class PathScope {
      public:
        PathScope(ReadContext& context, std::string_view path);
        ~PathScope();
        PathScope(const PathScope&) = delete;
        PathScope& operator=(const PathScope&) = delete;

      private:
        ReadContext& context_;
    };

    /// Appends an array index to the path for its lifetime.
    class IndexScope {
      public:
        IndexScope(ReadContext& context, std::size_t index);
        ~IndexScope();
        IndexScope(const IndexScope&) = delete;
        IndexScope& operator=(const IndexScope&) = delete;

      private:
        ReadContext& context_;
    };

    /// The current member path, "androidSettings[1].deviceHardware.threshold_SystemMemory";
    /// empty at the top level. Names taken from the document appear as an Excerpt.
    std::string Path() const;

    /// Raises "expected <expected> for member '<path>' in '<file>', got <what got is>".
    /// `expected` reads as a noun phrase: "an integer", "an array", "true or false".
    [[noreturn]] void FailExpected(std::string_view expected, const Json& got) const;
    /// Raises the error for a member, named `member` inside the current path, that the record
    /// does not declare (strict mode).
    [[noreturn]] void FailUnknownMember(std::string_view member) const;
    /// Adds `member`, inside the current path, to unknownMembers when it is set.
    void NoteUnknownMember(std::string_view member) const;
    /// Raises "<problem> (member '<path>' in '<file>')", for codecs whose trouble is not the
    /// type of a value ("no object with id 12 in this scene").
    [[noreturn]] void Fail(std::string_view problem) const;

  private:
    struct Segment {
        std::string_view name;
        std::size_t index = 0;
        bool isIndex = false;
        /// A path already formed, whose names are already excerpts.
        bool isPath = false;
    };

    void Push(Segment segment);
    void Pop() { path_.pop_back(); }
    std::string Where(const std::string& path) const;

    std::vector<Segment> path_;
};

}  // namespace engine::serial
