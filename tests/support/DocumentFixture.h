#pragma once

#include "app/core/BaseApp.h"
#include "document/CMultiDocTemplate.h"
#include "support/FakeAppWindows.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <string>

// Image documents opened the way the program opens them, in a folder of the
// test's own that holds the settings too, with no windows; every document is
// closed and the application left as it was when the test ends. A derived
// fixture calls these first in its SetUp and last in its TearDown.
class DocumentFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        theApp.SetProfilePath(Dir("ORX.conf"));
        theApp.m_pDocTemplate = &m_template;
        FakeWindows() = {};
    }
    void TearDown() override {
        while (!m_template.GetDocuments().empty())
            m_template.RemoveDocument(m_template.GetDocuments().back());
        FakeWindows() = {};
        theApp.m_pDocTemplate = nullptr;
        theApp.SetProfilePath({});
    }

    std::string Dir(const std::string& name = {}) const {
        return (m_dir.path() + "/").toStdString() + name;
    }

    QTemporaryDir m_dir;
    CMultiDocTemplate m_template{85};
};
