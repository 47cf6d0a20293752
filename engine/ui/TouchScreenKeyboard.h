#pragma once
// The text-entry panel that stands in for a phone's on-screen keyboard. Game code opens
// it and polls the handle once a frame, as it would poll the phone's keyboard:
//
//   keyboard = TouchScreenKeyboard::Open("");        // shows the panel
//   if (!TouchScreenKeyboard::IsVisible() && keyboard && keyboard->Done()) {
//       entered = keyboard->Text();  keyboard = nullptr;
//   }
//
// While it is visible the UI system feeds it: typed text, Backspace, Enter (done),
// Escape (cancelled), and the panel's OK and close buttons. The panel is drawn across the
// bottom of the screen and catches every pointer press over it.
//
// Like the phone's keyboard there is one for the whole process: opening a new one closes
// the one before (as cancelled).
#include "engine/ui/UiLayout.h"

#include <memory>
#include <string>
#include <string_view>

namespace engine {

class TouchScreenKeyboard {
public:
    enum class Status { Visible, Done, Canceled };

    // Shows the panel with `text` in its field and returns its handle.
    static std::shared_ptr<TouchScreenKeyboard> Open(std::string text = "");
    // Whether any keyboard panel is showing.
    static bool IsVisible();
    // The one showing, or null.
    static std::shared_ptr<TouchScreenKeyboard> Current();
    // Closes the panel (as cancelled) and forgets it; for scene changes and tests.
    static void CloseAll();

    const std::string& Text() const { return text_; }
    void SetText(std::string text) { text_ = std::move(text); }
    Status GetStatus() const { return status_; }
    // Showing and taking input.
    bool Active() const { return status_ == Status::Visible; }
    // Closed with the player's confirmation (Enter or OK).
    bool Done() const { return status_ == Status::Done; }
    // Closed without confirmation (Escape, the close button, or a newer keyboard).
    bool WasCanceled() const { return status_ == Status::Canceled; }
    // false closes the panel as cancelled; true has no effect once it has closed.
    void SetActive(bool active);

    // ---- what the panel's input does (the UI system calls these) ----
    // Appends typed text, leaving out control characters.
    void Type(std::string_view typed);
    // Removes the last character (a whole UTF-8 sequence).
    void Backspace();
    void Finish();
    void Cancel();

private:
    struct Token {};

public:
    explicit TouchScreenKeyboard(Token, std::string text) : text_(std::move(text)) {}

private:
    void Close(Status status);

    std::string text_;
    Status status_ = Status::Visible;
};

// Where the panel and its parts sit on a screen of this size (pixels, origin bottom left).
struct KeyboardPanelLayout {
    UiRect panel;  // full width along the bottom
    UiRect field;  // the text being typed
    UiRect ok;
    UiRect close;
    float fontSize = 0;  // pixels

    static KeyboardPanelLayout For(Vec2 screen);
};

}  // namespace engine
