#include "platform/controls/forms.h"

#include <algorithm>

const TClassInfo& TCustomForm::StaticClass() {
  static const TClassInfo info{"TCustomForm", &TWinControl::StaticClass(), {}, {}};
  return info;
}

TCustomForm::TCustomForm(TComponent* owner) : TWinControl(owner) {
  SetBounds(0, 0, 640 + FrameWidth, 480 + FrameHeight);
}

TCustomForm::~TCustomForm() {
  // The components go while the form is still whole, all marked as being destroyed first.
  Destroying();
  DestroyComponents();
  DestroyHandle();
}

TRect TCustomForm::ClientRect() const {
  return Rect(0, 0, std::max(Width() - FrameWidth, 0), std::max(Height() - FrameHeight, 0));
}

TPoint TCustomForm::ClientOrigin() const {
  TPoint o = TWinControl::ClientOrigin();
  TRect insets = WindowInsets();
  return {AddInt(o.X, insets.Left), AddInt(o.Y, insets.Top)};
}

void TCustomForm::SetClientSize(int width, int height) {
  SetBounds(Left(), Top(), AddInt(width, FrameWidth), AddInt(height, FrameHeight));
}

void TCustomForm::Notification(TComponent* component, TOperation operation) {
  TWinControl::Notification(component, operation);
  if (FDesigner) FDesigner->Notification(component, operation);
}

void TCustomForm::WindowProc(TMessage& message) {
  if (FDesigner && FDesigner->IsDesignMsg(this, message)) return;
  TWinControl::WindowProc(message);
}

void TCustomForm::CreateParams(TCreateParams& params) {
  TWinControl::CreateParams(params);
  params.Style = WS_OVERLAPPEDWINDOW | (Visible() ? WS_VISIBLE : 0);
}

const TClassInfo& TForm::StaticClass() {
  static const TClassInfo info = [] {
    TClassInfo c{"TForm", &TCustomForm::StaticClass(), {}, {}};
    c.Create = [](TComponent* owner) -> TComponent* { return new TForm(owner); };
    // A form streams its client size; its outer size only where its file has it.
    for (const char* name : {"Width", "Height"}) {
      TPropertyInfo p = name[0] == 'W' ? IntegerProperty<TControl, int>(name, &TControl::Width, &TControl::SetWidth)
                                       : IntegerProperty<TControl, int>(name, &TControl::Height, &TControl::SetHeight);
      p.IsStored = [](const TObject&) { return false; };
      p.KeepWhenStreamed = true;
      c.Properties.push_back(std::move(p));
    }
    c.Properties.push_back(
        IntegerProperty<TControl, int>("ClientWidth", &TControl::ClientWidth, &TControl::SetClientWidth));
    c.Properties.push_back(
        IntegerProperty<TControl, int>("ClientHeight", &TControl::ClientHeight, &TControl::SetClientHeight));
    c.Properties.push_back(StringProperty<TControl>("Caption", &TControl::Caption, &TControl::SetCaption));
    return c;
  }();
  return info;
}

TForm::TForm(TComponent* owner) : TCustomForm(owner) {}

const TClassInfo& TScrollingWinControl::StaticClass() {
  static const TClassInfo info{"TScrollingWinControl", &TWinControl::StaticClass(), {}, {}};
  return info;
}

TScrollingWinControl::TScrollingWinControl(TComponent* owner) : TWinControl(owner) {}

const TClassInfo& TCustomFrame::StaticClass() {
  static const TClassInfo info{"TCustomFrame", &TScrollingWinControl::StaticClass(), {}, {}};
  return info;
}

TCustomFrame::TCustomFrame(TComponent* owner) : TScrollingWinControl(owner) { SetBounds(0, 0, 320, 240); }

TCustomFrame::~TCustomFrame() {
  // As a form's: the components go while the frame is still whole, all marked first.
  Destroying();
  DestroyComponents();
  DestroyHandle();
}

void TCustomFrame::Notification(TComponent* component, TOperation operation) {
  TScrollingWinControl::Notification(component, operation);
  if (FDesigner) FDesigner->Notification(component, operation);
}

void TCustomFrame::WindowProc(TMessage& message) {
  if (FDesigner && FDesigner->IsDesignMsg(this, message)) return;
  TScrollingWinControl::WindowProc(message);
}

void TCustomFrame::CreateParams(TCreateParams& params) {
  TScrollingWinControl::CreateParams(params);
  // On its own, the frame is a top-level window of its size, without a border or caption.
  if (!Parent()) params.Style = Visible() ? WS_VISIBLE : 0;
}

const TClassInfo& TDataModule::StaticClass() {
  static const TClassInfo info = [] {
    TClassInfo c{"TDataModule", &TComponent::StaticClass(), {}, {}};
    c.Create = [](TComponent* owner) -> TComponent* { return new TDataModule(owner); };
    return c;
  }();
  return info;
}

TDataModule::TDataModule(TComponent* owner) : TComponent(owner) {}

TDataModule::~TDataModule() {
  Destroying();
  DestroyComponents();
}

void TDataModule::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (FDesigner) FDesigner->Notification(component, operation);
}
