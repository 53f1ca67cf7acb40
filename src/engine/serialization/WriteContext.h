#pragma once

namespace engine::serial {

/// Base of the extra state a writer of a particular kind of file carries for its own codecs
/// (a scene writer's table of object ids, for instance). Codecs that need it dynamic_cast
/// WriteContext::extension to their own kind.
class WriteExtension {
  public:
    virtual ~WriteExtension() = default;
};

/// The state of one writing. Plain records need none of it; it exists so that codecs of
/// references can reach their writer's tables. Not shared between threads.
struct WriteContext {
    /// Not owned; may be null.
    WriteExtension* extension = nullptr;
};

}  // namespace engine::serial
