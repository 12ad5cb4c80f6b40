#pragma once
// The word the launcher passes to CLIENT.EXE as its only argument. The client
// opens its window only when its arguments, joined by single blanks and
// lower-cased, equal it. Both programs include this header so they agree.

namespace platform {

inline constexpr char kLaunchToken[] = "qingshanyun";

} // namespace platform
