/*
 * Keeps two independent process-wide flags, capture wanted and capture active; setting one never
 * changes the other.
 */
#include "engine/input/Cursor.h"

namespace engine {

namespace {
bool g_wanted = false;
bool g_locked = false;
}  // namespace

void Cursor::SetLookWanted(bool wanted) { g_wanted = wanted; }
bool Cursor::LookWanted() { return g_wanted; }
void Cursor::SetLocked(bool locked) { g_locked = locked; }
bool Cursor::Locked() { return g_locked; }

}  // namespace engine
