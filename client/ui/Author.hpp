#pragma once
// Who made the program, as the windows and the about box show it.

namespace ui {

inline constexpr auto kAuthorStudio = u"墨川工作室";
inline constexpr auto kAuthorPhone = u"0571-5550-1234";
inline constexpr auto kAuthorSite = u"https://marvisten.example.org/";
inline constexpr auto kAuthorMotto = u"一笔一画，写好中国字";

} // namespace ui
