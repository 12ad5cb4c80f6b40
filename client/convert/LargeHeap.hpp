#pragma once

namespace convert {

/// Prepares malloc for converting whole books in one process; call it once,
/// early in main(), before other threads start. A million
/// characters allocate some fifty megabytes in a few large blocks; with 4 KB
/// pages each block costs thousands of page faults, which on virtual machines
/// take microseconds each and outweigh the conversion itself. This keeps large
/// blocks in malloc's main heap, grows that heap in big steps and asks the
/// kernel to back it with transparent huge pages (2 MB). Nothing fails if the
/// kernel says no: the program is then as fast as without it. Under a limit
/// on address space (ulimit -v) it leaves malloc as it is.
void prepareLargeHeap();

} // namespace convert
