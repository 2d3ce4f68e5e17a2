#pragma once
// The signals whose default action would kill the engine in the middle of a write: SIGPIPE (a
// reader that went away) and SIGXFSZ (a file-size limit, ulimit -f). Killed by a signal, a hook
// ends with a status the agents take as "let the request through", and a temporary file stays
// behind. Ignored, the write fails with EPIPE or EFBIG and takes the ordinary error path.

namespace tarnwell::cli {

// Ignores both signals for this process.
void ignoreWriteSignals();
// Gives both back their default action, before this process becomes another program (an ignored
// signal stays ignored across exec).
void restoreWriteSignals();

} // namespace tarnwell::cli
