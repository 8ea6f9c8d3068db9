#pragma once
// Lengths shown in the editor's units: millimetres or inches (25.4 mm).

class UnitConverter {
  public:
    void SetUnits(int units) { units_ = units; }
    int Units() const { return units_; }
    double ToDisplayUnits(double millimeters) const {
        return units_ == 0 ? millimeters : millimeters / 25.4;
    }
    double ToMillimeters(double shown) const { return units_ == 0 ? shown : shown * 25.4; }

  private:
    int units_ = 0;
};
