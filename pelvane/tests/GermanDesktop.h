#pragma once
// A German desktop for the scope: the process's locale (decimal commas) and
// Qt's default locale, both given back when the scope ends, also after a
// failed assertion.
#include <QLocale>

#include "testing/GermanLocale.h"

namespace pelvane_test {

class GermanDesktop {
  public:
    GermanDesktop() {
        if (process_.Active()) QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }
    ~GermanDesktop() {
        if (process_.Active()) QLocale::setDefault(previous_);
    }
    GermanDesktop(const GermanDesktop&) = delete;
    GermanDesktop& operator=(const GermanDesktop&) = delete;
    /// False when no German locale could be had: tests then skip.
    bool Active() const { return process_.Active(); }

  private:
    jov::testing::GermanLocale process_;
    QLocale previous_;  // Qt's default before the scope
};

}  // namespace pelvane_test
