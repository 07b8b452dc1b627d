#pragma once
// A headless design session: the IDE side for one run of the designer tool or one test. It
// installs itself as the host services (the component editor registry with the default editor and
// the component palette), loads the catalogue of the standard library's classes and the standard
// palette pictures module, owns the forms, frames and data modules it opens, and lets time pass.
//
// One session is current at a time; a session made while another one lives takes over and gives
// the host services back when it goes. Roots are owned by the session: close them with Close.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/host_services.h"
#include "platform/controls/forms.h"
#include "platform/designer/component_editors.h"
#include "platform/designer/component_palette.h"
#include "platform/designer/form_designer_impl.h"

struct VerbRecord {
  std::string Component;
  std::string Verb;
  bool operator==(const VerbRecord&) const = default;
};

class DesignerSession final : public HostServices {
 public:
  DesignerSession();
  ~DesignerSession() override;
  DesignerSession(const DesignerSession&) = delete;
  DesignerSession& operator=(const DesignerSession&) = delete;

  // The session that is current, or nullptr.
  static DesignerSession* Current();

  // Whether opening a form makes its window, or leaves it to the caller: a form about to be read
  // from a file gets its window once the whole form is read (HandleNeeded).
  enum class FormWindow { Now, Later };

  // Opens a new form for design: a form of the class of that name (a class the catalogue does not
  // know derives from TForm), named name (default: the class name without its T, with a 1 added
  // when it does not end in a digit), designing, with its designer set and its window made. The
  // form is the selection. With an ancestor (the class of the form it inherits from), the form's
  // class derives from that one. A form of a class of its own publishes what library's TForm does.
  TFormDesignerImpl& OpenForm(const std::string& className = "TForm1", const std::string& name = {},
                              FormWindow window = FormWindow::Now, const TClassInfo* ancestor = nullptr,
                              TLibrary library = TLibrary::Vcl);
  // Likewise for a frame (its class derives from TFrame, or from ancestor when given): a top-level
  // window of the frame's size, all client area.
  TFormDesignerImpl& OpenFrame(const std::string& className = "TFrame1", const std::string& name = {},
                               FormWindow window = FormWindow::Now, const TClassInfo* ancestor = nullptr);
  // Likewise for a data module (its class derives from TDataModule).
  TFormDesignerImpl& OpenDataModule(const std::string& className = "TDataModule1", const std::string& name = {},
                                    const TClassInfo* ancestor = nullptr);
  // Opens a form as a running application: no designer, nothing designing, its window made.
  TCustomForm& RunForm(const std::string& className = "TForm1", const std::string& name = {},
                       FormWindow window = FormWindow::Now, const TClassInfo* ancestor = nullptr,
                       TLibrary library = TLibrary::Vcl);
  // Destroys an open root (its designer after it). Unknown roots are ignored.
  void Close(TComponent* root);
  // Open roots, in opening order.
  std::vector<TComponent*> Roots() const;
  // The designer of an open root; nullptr for a running form or an unknown root.
  TFormDesignerImpl* DesignerOf(const TComponent* root) const;

  // A palette drop onto a designed root (see TFormDesignerImpl::Drop). EInvalidOperation when the
  // root is not open for design.
  TComponent* Drop(TComponent* root, const TClassInfo& cls, const std::string& name = {},
                   std::optional<TPoint> at = std::nullopt);

  // The component whose icon window (or icon caption window) this is, on any designed root.
  const TComponent* IconOwner(HWND window) const;
  bool IsIconCaption(HWND window) const;

  // Time: see virtual_time.h.
  void Idle();
  void Wait(std::uint32_t ms);

  // The palette, and the class of that name on it (ignoring letter case).
  const ComponentPalette& Palette() const { return FPalette; }
  const TClassInfo* FindPaletteClass(std::string_view name) const { return FPalette.Find(name); }
  HINSTANCE PaletteModule() const { return FPaletteModule; }
  const ComponentEditorRegistry& Editors() const { return FEditors; }

  // What the editors' verbs did, in order; OnVerb is told of each as it happens.
  void RecordVerb(const std::string& component, const std::string& verb);
  const std::vector<VerbRecord>& VerbLog() const { return FVerbLog; }
  std::function<void(const std::string& component, const std::string& verb)> OnVerb;

  // HostServices.
  void RegisterComponentEditor(const TClassInfo& componentClass, TComponentEditorFactory factory) override;
  void UnregisterComponentEditor(const TClassInfo& componentClass) override;
  std::unique_ptr<TComponentEditor> GetComponentEditor(TComponent* component, TFormDesigner* designer) override;
  void RegisterComponents(const std::string& page, const std::vector<const TClassInfo*>& classes) override;
  void UnregisterComponents(const std::vector<const TClassInfo*>& classes) override;

 private:
  struct OpenRoot {
    std::unique_ptr<TComponent> Root;
    std::unique_ptr<TFormDesignerImpl> Designer;  // nullptr for a running form
  };
  static std::unique_ptr<TComponent> MakeRoot(const TClassInfo& cls, const std::string& className,
                                              const std::string& name);
  // Makes a root of the given kind designed: its designer is made, set and kept with it.
  template <class T>
  T& DesignRoot(std::unique_ptr<TComponent> root, const std::string& className, TFormDesignerImpl*& designer);

  std::vector<OpenRoot> FRoots;
  ComponentEditorRegistry FEditors;
  ComponentPalette FPalette;
  std::vector<VerbRecord> FVerbLog;
  HINSTANCE FPaletteModule = 0;
  HostServices* FPreviousServices = nullptr;
  DesignerSession* FPreviousSession = nullptr;
};
