#pragma once

#include <functional>
#include <memory>

// The store's in-app review flow: create a client, request the flow, launch it.
//
// Threads: called on the main thread; both completions are delivered on the main thread (the
// backend posts them there), never inside the call that started the operation.
//
// What it does not do: it tells nothing about whether the user rated, or whether a dialog was
// shown at all (the store applies its own limits); it never retries.

namespace platform {

enum class ReviewErrorCode {
    NoError,
    StoreNotFound,
    RequestFlowFailed,
    LaunchFlowFailed,
    InvalidReviewInfo,
    Unknown,
};

const char* ToString(ReviewErrorCode code);

/// What a successful request hands to the launch; opaque to the game.
class ReviewInfo {
  public:
    virtual ~ReviewInfo() = default;
};

/// One review client. Releasing every handle to it cancels its pending operations: their
/// completions are then never called.
class ReviewClient {
  public:
    virtual ~ReviewClient() = default;

    /// Asks the store for a review flow. `onDone` runs once with NoError and the review
    /// information, or with another code and a null information.
    virtual void RequestReviewFlow(
        std::function<void(ReviewErrorCode, std::shared_ptr<ReviewInfo>)> onDone) = 0;

    /// Shows the store's review flow for `info` (from a successful request). `onDone` runs once
    /// when the flow has ended, whatever the user did.
    virtual void LaunchReviewFlow(std::shared_ptr<ReviewInfo> info,
                                  std::function<void(ReviewErrorCode)> onDone) = 0;
};

class ReviewApi {
  public:
    virtual ~ReviewApi() = default;

    /// A new client; never null. The caller owns it.
    virtual std::shared_ptr<ReviewClient> CreateClient() = 0;
};

}  // namespace platform
