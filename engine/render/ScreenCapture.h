#pragma once
// Saving what the screen shows to a PNG file, for game code (no graphics headers needed).
// A request is taken by the renderer at the end of the frame, after the frame has been
// drawn and before it is shown, so the picture is the frame the request was made in.
// Without a window (headless runs) requests are dropped with a warning.
#include <string>
#include <vector>

namespace engine {

struct CaptureRequest {
    std::string path;
    int superSize = 1;  // the image is this many times the screen size in each direction
};

class ScreenCapture {
public:
    // superSize below 1 is taken as 1; the renderer may lower it to what the GPU can draw.
    static void CaptureScreenshot(const std::string& path, int superSize = 1);
    // The requests made since the last call, oldest first.
    static std::vector<CaptureRequest> TakeRequests();
    static bool HasRequests();
};

}  // namespace engine
