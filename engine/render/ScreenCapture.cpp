/*
 * Queues screenshot requests in one list shared by the process until a caller takes them all.
 */
#include "engine/render/ScreenCapture.h"

#include <algorithm>

namespace engine {

namespace {
std::vector<CaptureRequest>& Pending() {
    static std::vector<CaptureRequest> pending;
    return pending;
}
}  // namespace

void ScreenCapture::CaptureScreenshot(const std::string& path, int superSize) {
    Pending().push_back({path, std::max(superSize, 1)});
}

std::vector<CaptureRequest> ScreenCapture::TakeRequests() {
    std::vector<CaptureRequest> out;
    // The swap leaves the shared list empty, so a request made afterwards waits for the next call.
    out.swap(Pending());
    return out;
}

bool ScreenCapture::HasRequests() { return !Pending().empty(); }

}  // namespace engine
