#pragma once
// The page canvas over the frame's UI context: the page's column-order matrix read from and
// written to the context's row-order transform, its opacity the context's alpha. The event
// scene builds one per frame.

#include "app/uml/element.h"
#include "ui/ui.h"

namespace tarvo::uml {

class UiCanvas final : public PageCanvas {
 public:
  explicit UiCanvas(ui::Ui& ui) : ui_(&ui) {}

  Mat3 matrix() const override;
  void set_matrix(const Mat3& m) override;
  float alpha() const override { return ui_->alpha; }
  void set_alpha(float a) override { ui_->alpha = a; }
  ui::Ui* ui() override { return ui_; }

 private:
  ui::Ui* ui_;
};

}  // namespace tarvo::uml
