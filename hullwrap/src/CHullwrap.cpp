/*
 * Getqhtable returns the member itself by reference, so a caller can fill or clear the result in
 * place.
 */
#include "hullwrap/Hullwrap.h"

CHullwrap::CHullwrap() = default;
CHullwrap::CHullwrap(const CHullwrap& other) = default;
CHullwrap::~CHullwrap() = default;

CHullwrap& CHullwrap::operator=(const CHullwrap& other) {
    if (this != &other) qhtable_ = other.qhtable_;
    return *this;
}

std::vector<double>& CHullwrap::Getqhtable() {
    return qhtable_;
}
