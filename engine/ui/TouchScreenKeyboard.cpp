/*
 * Keeps the state of the one text-entry panel and works out where its parts go. Open replaces the
 * shared g_current, and the handle it returns stays readable after the panel has closed. Edits and
 * closing take effect only while the status is Visible.
 */
#include "engine/ui/TouchScreenKeyboard.h"

#include <algorithm>

namespace engine {

namespace {
std::shared_ptr<TouchScreenKeyboard> g_current;
}

std::shared_ptr<TouchScreenKeyboard> TouchScreenKeyboard::Open(std::string text) {
    // Has no effect on a panel already finished, so its handle still reports Done.
    if (g_current) g_current->Cancel();
    g_current = std::make_shared<TouchScreenKeyboard>(Token{}, std::move(text));
    return g_current;
}

bool TouchScreenKeyboard::IsVisible() { return g_current && g_current->Active(); }

std::shared_ptr<TouchScreenKeyboard> TouchScreenKeyboard::Current() { return IsVisible() ? g_current : nullptr; }

void TouchScreenKeyboard::CloseAll() {
    if (g_current) g_current->Cancel();
    g_current.reset();
}

void TouchScreenKeyboard::SetActive(bool active) {
    if (!active) Cancel();
}

void TouchScreenKeyboard::Type(std::string_view typed) {
    if (!Active()) return;
    for (char c : typed) {
        const auto u = static_cast<unsigned char>(c);
        // Bytes from 0x80 up pass, which keeps UTF-8 text whole.
        if (u < 0x20 || u == 0x7f) continue;  // tabs, newlines and the like belong to no password
        text_ += c;
    }
}

void TouchScreenKeyboard::Backspace() {
    if (!Active() || text_.empty()) return;
    // Drop continuation bytes, then the lead byte, so a multi-byte character goes whole.
    std::size_t end = text_.size() - 1;
    while (end > 0 && (static_cast<unsigned char>(text_[end]) & 0xC0) == 0x80) --end;
    text_.erase(end);
}

void TouchScreenKeyboard::Finish() { Close(Status::Done); }
void TouchScreenKeyboard::Cancel() { Close(Status::Canceled); }

void TouchScreenKeyboard::Close(Status status) {
    // The first close wins; a later Cancel cannot undo Done.
    if (status_ == Status::Visible) status_ = status;
}

KeyboardPanelLayout KeyboardPanelLayout::For(Vec2 screen) {
    KeyboardPanelLayout l;
    // A screen 1000 pixels high gives a height of 220, a pad of 33 and a row of 154.
    const float height = std::max(screen.y * 0.22f, 60.0f);
    const float pad = height * 0.15f;
    l.panel = {{0, 0}, {screen.x, height}};
    const float rowH = height - 2 * pad;
    const float buttonW = rowH * 2.2f;
    l.close = {{screen.x - pad - rowH, pad}, {screen.x - pad, pad + rowH}};
    l.ok = {{l.close.min.x - pad - buttonW, pad}, {l.close.min.x - pad, pad + rowH}};
    // The max stops a narrow screen from giving the field a negative width.
    l.field = {{pad, pad}, {std::max(pad, l.ok.min.x - pad), pad + rowH}};
    l.fontSize = rowH * 0.5f;
    return l;
}

}  // namespace engine
