#pragma once

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <utility>

// Answers the next dialog of type D that is shown, from inside its event loop.
// A failed assertion in the answer, an answer that leaves the dialog open, or
// a dialog that never comes (another modal window waits instead) fails the
// test and closes what is open, so no test waits for CTest's time-out.
template <class D> class DialogAnswerer : public QObject {
public:
    explicit DialogAnswerer(std::function<void(D&)> answer, int deadlineMs = 60000)
        : m_answer(std::move(answer)) {
        qApp->installEventFilter(this);
        m_deadline.setSingleShot(true);
        QObject::connect(&m_deadline, &QTimer::timeout, this, [this] { GiveUp(); });
        m_deadline.start(deadlineMs);
    }
    ~DialogAnswerer() override {
        qApp->removeEventFilter(this);
        if (!m_answered && !m_gaveUp)
            ADD_FAILURE() << "the dialog to answer never came";
    }
    DialogAnswerer(const DialogAnswerer&) = delete;
    DialogAnswerer& operator=(const DialogAnswerer&) = delete;

    bool Answered() const { return m_answered; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && !m_answered && !m_pending) {
            if (auto* dialog = qobject_cast<D*>(watched)) {
                // Answered once its own event loop runs, as a user would.
                m_pending = true;
                QPointer<D> guard(dialog);
                QTimer::singleShot(0, dialog, [this, guard] { Answer(guard); });
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void Answer(QPointer<D> dialog) {
        m_pending = false;
        if (!dialog || !dialog->isVisible())
            return; // gone before its loop ran; wait for the next one
        m_answered = true;
        m_deadline.stop();
        m_answer(*dialog);
        if (dialog && dialog->isVisible()) {
            ADD_FAILURE() << "the answer left the dialog open";
            dialog->reject();
        }
    }
    void GiveUp() {
        if (m_answered)
            return;
        m_gaveUp = true;
        ADD_FAILURE() << "no dialog to answer came before the deadline";
        while (QWidget* modal = QApplication::activeModalWidget()) {
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            else
                modal->close();
            if (QApplication::activeModalWidget() == modal)
                break;
        }
    }

    std::function<void(D&)> m_answer;
    QTimer m_deadline;
    bool m_answered = false;
    bool m_pending = false;
    bool m_gaveUp = false;
};
