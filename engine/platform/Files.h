#pragma once
// Whole-file reads and crash-safe whole-file writes.
//
// WriteAtomic writes to a temporary file in the same folder, flushes and fsyncs it,
// renames it over the target and fsyncs the folder, so a crash leaves either the old
// or the new file, never a torn one. WriteIfChanged skips the write when the target
// already holds exactly these bytes; it remembers what it last wrote per path and only
// touches the disk again when the file's identity (size, modification time, inode)
// no longer matches, so an unchanged save costs one stat().
#include <optional>
#include <string>

namespace engine::Files {

// The whole file as bytes, or nullopt if it does not exist or cannot be read
// (`error`, when given, says why).
std::optional<std::string> ReadAll(const std::string& path, std::string* error = nullptr);

bool Exists(const std::string& path);

// Returns false (and `error` says why) when the file could not be written; the old
// file is then untouched.
bool WriteAtomic(const std::string& path, const std::string& bytes, std::string* error = nullptr);

// Like WriteAtomic, but does nothing when the file already holds these bytes.
// `written`, when given, tells whether the disk was touched.
bool WriteIfChanged(const std::string& path, const std::string& bytes, std::string* error = nullptr,
                    bool* written = nullptr);

// The temporary file an atomic write of `path` goes through, in the same folder:
// ".NAME.wronghouse-tmp-PID-RANDOM" (PID the writer's process id, RANDOM 16 hex digits).
std::string TemporaryFor(const std::string& path);

// Removes the temporaries that interrupted atomic writes (a crash, a kill) left in `folder`,
// and nothing else: only names of exactly our form, only plain files of this user, and only
// when their writer is gone (no process with that id, or one that started after the file was
// last written, so the id was reused). Returns how many were removed.
int RemoveStaleTemporaries(const std::string& folder);

// Deletes the file if it exists. Returns false only when it exists and could not be removed.
bool Remove(const std::string& path, std::string* error = nullptr);

// Creates the folder and its parents. Returns false when it cannot.
bool MakeDirs(const std::string& path, std::string* error = nullptr);

// a + "/" + b, without doubling a separator; b is returned unchanged when it is absolute.
std::string Join(const std::string& a, const std::string& b);

}  // namespace engine::Files
