#pragma once
// The process-wide language switch: 1 English, any other value Chinese.
// Readers decide at each use; the value comes from the user's settings at
// start-up ("Language" in the Zoral settings) and can be changed for tests.
namespace zr {
int GetLanguage();
void SetLanguage(int language);
inline bool IsEnglish() { return GetLanguage() == 1; }
} // namespace zr
