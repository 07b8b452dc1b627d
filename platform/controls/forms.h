#pragma once
// Forms, frames and data modules. A form is a top-level window with the classic frame: its Width is
// ClientWidth + 8 and its Height ClientHeight + 27. A frame is a windowed control that other forms
// hold; opened for design on its own it is a top-level window without a border, all client area. A
// form, frame or data module open for design has a designer; a form of a running application has
// none.

#include <string>

#include "platform/controls/controls.h"

// What the platform asks of the designer of a form.
class TDesigner {
 public:
  virtual ~TDesigner() = default;
  // Every insertion into and removal from the form, after the form's components have heard of it.
  virtual void Notification(TComponent* component, TOperation operation) = 0;
  // Lets the designer take a message meant for a designed control; true when it did.
  virtual bool IsDesignMsg(TControl* sender, TMessage& message) = 0;
  virtual void Modified() = 0;
};

class TCustomForm : public TWinControl {
  TROVIX_CLASS_INFO
 public:
  explicit TCustomForm(TComponent* owner);
  ~TCustomForm() override;
  TDesigner* Designer() const { return FDesigner; }
  void SetDesigner(TDesigner* designer) { FDesigner = designer; }
  TRect ClientRect() const override;
  TPoint ClientOrigin() const override;
  void SetClientSize(int width, int height) override;
  void Notification(TComponent* component, TOperation operation) override;
  void WindowProc(TMessage& message) override;

  static constexpr int FrameWidth = 8;
  static constexpr int FrameHeight = 27;

 protected:
  TRect WindowInsets() const override { return {4, 23, 4, 4}; }
  void CreateParams(TCreateParams& params) override;

 private:
  TDesigner* FDesigner = nullptr;
};

// A windowed control that scrolls its children (the platform does not scroll them).
class TScrollingWinControl : public TWinControl {
  TROVIX_CLASS_INFO
 public:
  explicit TScrollingWinControl(TComponent* owner);
};

// A frame: held by forms (an inline frame), or the root of its own form file, open for design.
class TCustomFrame : public TScrollingWinControl {
  TROVIX_CLASS_INFO
 public:
  explicit TCustomFrame(TComponent* owner);
  ~TCustomFrame() override;
  // Set only while the frame is the root of a design, not when a form holds it.
  TDesigner* Designer() const { return FDesigner; }
  void SetDesigner(TDesigner* designer) { FDesigner = designer; }
  void Notification(TComponent* component, TOperation operation) override;
  void WindowProc(TMessage& message) override;

 protected:
  void CreateParams(TCreateParams& params) override;

 private:
  TDesigner* FDesigner = nullptr;
};

class TForm : public TCustomForm {
  TROVIX_CLASS_INFO
 public:
  explicit TForm(TComponent* owner);
};

class TDataModule : public TComponent {
  TROVIX_CLASS_INFO
 public:
  explicit TDataModule(TComponent* owner);
  ~TDataModule() override;
  TDesigner* Designer() const { return FDesigner; }
  void SetDesigner(TDesigner* designer) { FDesigner = designer; }
  void Notification(TComponent* component, TOperation operation) override;

 private:
  TDesigner* FDesigner = nullptr;
};
