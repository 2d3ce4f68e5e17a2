#pragma once
// The application's readers of its saved JSON files. Both are synchronous, keep no state and change
// no file. They return the file's object as read: nothing is converted, defaulted or rolled over.

#include "core/JSONValue.h"

#include <filesystem>

namespace tarnwell::core::QuorinData {

// The JSON object stored at path ("state.json", "setup.json").
// Throws std::system_error when the file cannot be read (errno kept, e.g. ENOENT for a missing
// file, EINVAL for a FIFO or device in its place, EFBIG above FileUtil::readLimit), JSONParseError when it is
// not JSON, and PolicyError "saved data must be a JSON object" when it holds any other JSON value.
[[nodiscard]] JSONObject object(const std::filesystem::path& path);

// The object of "activity.json" at path, after checkActivity. Throws as object() and checkActivity.
[[nodiscard]] JSONObject activity(const std::filesystem::path& path);

// Checks the type of every activity key the application relies on; a missing key is fine and keys
// it does not know are not looked at. The first failing check throws PolicyError with one of the
// texts "activity number", "activity flag", "activity date", "history", "dayHistory",
// "day history", "agent events" or "agent event".
void checkActivity(const JSONObject& activity);

} // namespace tarnwell::core::QuorinData
