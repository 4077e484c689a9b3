#pragma once
// The program's names and version texts.

#include <QString>

namespace dd {

inline constexpr const char *kAppTitle = "DoDidove";
inline constexpr const char *kAppVersion = "1.0.0";
inline constexpr const char *kAppMaker = "Vantrel";
inline constexpr const char *kAppLanguage = "en";

// "DoDidove 1.0.0"
QString ShortVersionText();
// "DoDidove 1.0.0 en": the main window's caption.
QString FullCaption();

} // namespace dd
