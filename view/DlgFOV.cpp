/*
 * Edits analysis::FovSettings in seven line edits, ids 1040 to 1046: the camera name, horizontal
 * and vertical field of view, horizontal and vertical pixel counts, and the two target dimensions.
 * Each text change re-runs analysis::IsFovInputValid on the six numeric edits to enable OK. accept
 * refuses invalid input and otherwise parses the edits back into m_settings. Run loads the
 * caller's settings, shows the dialog modally and copies the settings back only on OK.
 */
#include "view/DlgFOV.h"

#include "app/core/BaseApp.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>

namespace {
QString Text(int id) {
    return QString::fromStdString(theApp.LoadResString(unsigned(id)));
}

// std::from_chars rejects a leading '+', so one is skipped by hand; a parse failure or a
// non-finite result gives 0. Parsing stops at the first character it cannot use, so "+3.5" gives
// 3.5, "12abc" gives 12 and "abc" or "inf" gives 0.
double Number(const QLineEdit* e) {
    const std::string t = e->text().trimmed().toStdString();
    double v = 0;
    const char* begin = t.data() + (t.starts_with('+') ? 1 : 0);
    const auto r = std::from_chars(begin, t.data() + t.size(), v);
    return r.ec == std::errc() && std::isfinite(v) ? v : 0.0;
}
} // namespace

DlgFOV::DlgFOV(QWidget* parent) : QDialog(parent) {
    // For example "window2308".
    setObjectName(QStringLiteral("window%1").arg(kTemplateId));
    setWindowTitle(Text(500));
    for (int i = 0; i < 7; ++i) {
        m_edits[i] = new QLineEdit(this);
        // Names run from edit1040 to edit1046, matching the ids that Edit(id) accepts.
        m_edits[i]->setObjectName(QStringLiteral("edit%1").arg(1040 + i));
        // These connections exist before m_ok, which is why OnEditChange checks it for null.
        connect(m_edits[i], &QLineEdit::textChanged, this, [this] { OnEditChange(); });
    }
    auto* lens = new QGroupBox(Text(508), this);
    auto* lensGrid = new QGridLayout(lens);
    lensGrid->addWidget(new QLabel(Text(501), lens), 0, 0);
    lensGrid->addWidget(m_edits[0], 0, 1, 1, 2);
    lensGrid->addWidget(new QLabel(Text(502), lens), 1, 0);
    lensGrid->addWidget(m_edits[1], 1, 1);
    lensGrid->addWidget(m_edits[2], 1, 2);
    lensGrid->addWidget(new QLabel(Text(504), lens), 2, 0);
    lensGrid->addWidget(m_edits[3], 2, 1);
    lensGrid->addWidget(m_edits[4], 2, 2);
    auto* target = new QGroupBox(Text(509), this);
    auto* targetGrid = new QGridLayout(target);
    targetGrid->addWidget(new QLabel(Text(506), target), 0, 0);
    targetGrid->addWidget(m_edits[5], 0, 1);
    targetGrid->addWidget(new QLabel(Text(507), target), 1, 0);
    targetGrid->addWidget(m_edits[6], 1, 1);
    auto* buttons = new QDialogButtonBox(this);
    m_ok = buttons->addButton(Text(200), QDialogButtonBox::AcceptRole);
    buttons->addButton(Text(201), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &DlgFOV::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &DlgFOV::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lens);
    layout->addWidget(target);
    layout->addWidget(buttons);
    // Fills the edits from a default-constructed m_settings, which also sets the initial OK state.
    SetSettings(m_settings);
}

QLineEdit* DlgFOV::Edit(int id) const {
    // Any id outside 1040 to 1046 gives nullptr.
    return id >= 1040 && id <= 1046 ? m_edits[id - 1040] : nullptr;
}

void DlgFOV::SetSettings(const analysis::FovSettings& s) {
    m_settings = s;
    m_edits[0]->setText(QString::fromStdString(s.camera));
    // "%4.1f" pads to four characters, so 5 shows as " 5.0"; Number trims the spaces when reading
    // back.
    m_edits[1]->setText(QString::asprintf("%4.1f", s.fovH));
    m_edits[2]->setText(QString::asprintf("%4.1f", s.fovV));
    m_edits[3]->setText(QString::asprintf("%4d", s.pixH));
    m_edits[4]->setText(QString::asprintf("%4d", s.pixV));
    // No target: both edits stay empty.
    const bool none = s.dimH <= 0 && s.dimV <= 0;
    m_edits[5]->setText(none ? QString() : QString::asprintf("%4.1f", s.dimH));
    m_edits[6]->setText(none ? QString() : QString::asprintf("%4.1f", s.dimV));
    OnEditChange();
}

bool DlgFOV::IsInputValid() const {
    auto t = [this](int i) { return m_edits[i]->text().toStdString(); };
    // The camera name in edit 0 is not validated.
    return analysis::IsFovInputValid(t(1), t(2), t(3), t(4), t(5), t(6));
}

void DlgFOV::OnEditChange() {
    if (m_ok)
        m_ok->setEnabled(IsInputValid());
}

void DlgFOV::accept() {
    // With invalid input, accept does nothing and the dialog stays open.
    if (!IsInputValid())
        return;
    m_settings.camera = m_edits[0]->text().toStdString();
    m_settings.fovH = Number(m_edits[1]);
    m_settings.fovV = Number(m_edits[2]);
    // Counts an int cannot hold are cut to its range, not converted blindly.
    m_settings.pixH = int(std::min(Number(m_edits[3]), double(INT_MAX)));
    m_settings.pixV = int(std::min(Number(m_edits[4]), double(INT_MAX)));
    // Empty target edits parse to 0, the same no-target state that SetSettings shows as empty.
    m_settings.dimH = Number(m_edits[5]);
    m_settings.dimV = Number(m_edits[6]);
    QDialog::accept();
}

bool DlgFOV::Run(analysis::FovSettings& s, QWidget* parent) {
    DlgFOV dialog(parent);
    dialog.SetSettings(s);
    // On cancel, s is left untouched.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    s = dialog.Settings();
    return true;
}
