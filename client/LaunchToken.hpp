#pragma once
// The word the launcher passes to CLIENT.EXE as its only argument. The client
// opens its window only when its arguments, joined by single blanks and
// lower-cased, equal it; the launcher includes this header so both agree.

namespace client {

inline constexpr char kLaunchToken[] = "qingshanyun";

}  // namespace client
