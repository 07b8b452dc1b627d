#pragma once
// The base of the picture tests that open a form file in a fresh designer and paint it: the
// platform is made first and gone last, and every root the test opened is closed after it.

#include <gtest/gtest.h>

#include <memory>

#include "platform/designer/designer_session.h"
#include "platform/system/platform_context.h"
#include "render/form_renderer.h"

class PaintedFormTest : public ::testing::Test {
 protected:
  PlatformContext Context;  // made first and gone last: every test starts clean
  void SetUp() override { Session = std::make_unique<DesignerSession>(); }
  void TearDown() override {
    Renderer.reset();
    for (TComponent* root : Session->Roots()) Session->Close(root);
    Session.reset();
  }
  std::unique_ptr<DesignerSession> Session;
  std::unique_ptr<FormRenderer> Renderer;
};
