#pragma once

namespace pellam {

class LibFunct;

// After a failed run: one line for each target the run had already changed
// and left so (written, not put back), with its backup and the command that
// puts it back, or that none was made. Nothing when no target was changed.
void sayChangedTargets(LibFunct& lib);

} // namespace pellam
