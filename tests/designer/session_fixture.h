#pragma once
// A fresh window system and design session with one form open for design.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/controls/dialogs.h"
#include "platform/designer/catalogue.h"
#include "platform/designer/designer_session.h"
#include "platform/system/platform_context.h"
#include "platform/system/win_api.h"

class SessionTest : public ::testing::Test {
 protected:
  PlatformContext Context;  // made first and gone last: every test starts clean
  void SetUp() override {
    Session = std::make_unique<DesignerSession>();
    Designer = &Session->OpenForm();
    Form = static_cast<TCustomForm*>(Designer->Root());
  }
  void TearDown() override { Session.reset(); }

  static const TClassInfo& Class(const std::string& name) {
    const TClassInfo* cls = CatalogueClass(name);
    if (!cls) throw std::invalid_argument("no catalogue class " + name);
    return *cls;
  }
  TComponent* Drop(const std::string& cls, const std::string& name = {}) { return Designer->Drop(Class(cls), name); }
  std::vector<std::string> SelectionNames() const {
    std::vector<std::string> names;
    for (TComponent* c : Designer->Selection()) names.push_back(c->Name());
    return names;
  }
  HeadlessDialogService& Dialogs() { return *HeadlessDialogs(); }

  std::unique_ptr<DesignerSession> Session;
  TFormDesignerImpl* Designer = nullptr;
  TCustomForm* Form = nullptr;
};
