#pragma once
// Runs a scope under a German locale (decimal commas), to show that files
// and texts do not depend on the user's locale.
#include <string>

namespace jov::testing {

/// Switches the process to a German locale for the scope (std::locale and
/// the C locale). Where none is installed, compiles one from the system's
/// locale sources into a per-user cache folder (nothing is installed) and
/// points LOCPATH at it. Active() is false when neither works; tests then
/// skip.
class GermanLocale {
  public:
    GermanLocale();
    ~GermanLocale();
    GermanLocale(const GermanLocale&) = delete;
    GermanLocale& operator=(const GermanLocale&) = delete;
    bool Active() const { return active_; }

  private:
    bool active_ = false;
    std::string previousC_;
};

}  // namespace jov::testing
