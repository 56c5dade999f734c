/*
 * Builds and runs the settings dialog for units, decimals, project options, working folders,
 * palette, range modes and language. RunConfigDialog copies the application's values into the
 * dialog's public fields, and DoModal fills the controls from them through OnInitDialog. Slots and
 * OnOK write the user's choices back into those same fields. Only an accepted run hands them to
 * ApplyConfigDialog, which puts them into the application object, reloads the palette and converts
 * open thermal images when the unit changed. A cancelled run leaves whatever the slots wrote in
 * the dialog object only.
 */
#include "app/frame/DlgConfig.h"

#include "app/controls/CFolderDlg.h"
#include "app/core/BaseApp.h"
#include "app/core/MessageBox.h"
#include "app/core/PaletteFile.h"
#include "app/imaging/RegularFile.h"
#include "document/CMultiDocTemplate.h"
#include "document/CQuvaDoc.h"
#include "palette/CPalWnd.h"
#include "platform/thalix/CxImage.h"
#include "platform/thalix/IrLib.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <vector>

namespace {
constexpr unsigned kPalette = 160, kTempScale = 161, kCaption = 168, kUnit = 169, kIconRange = 170,
                   kPrjRange = 171, kPalFolder = 172, kProject = 173, kExport = 174, kWorkDir = 175,
                   kLanguage = 176, kBrowseTip = 177, kOpenLast = 178, kAutoAdd = 179,
                   kCelsius = 180, kFahrenheit = 181, kPalTitle = 182, kPrjTitle = 183,
                   kExpTitle = 184, kLangWarning = 185, kDecimals = 186, kSetupRange = 311,
                   kAutoRange = 318, kViewRange = 319, kCustomRange = 321, kOk = 200, kCancel = 201;

// Looks up a text by its id in the application's string table, so every label follows the
// interface language.
QString Res(unsigned id) {
    return QString::fromStdString(theApp.LoadResString(id));
}

// A folder as the program keeps it: with its separator at the end, so an
// empty one becomes the separator alone.
QString WithSeparator(QString folder) {
    // For example "pal" becomes "pal/", and "pal/" stays as it is.
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

// One runner for every dialog of this kind, kept in a function-local static. When it is empty,
// DoModal falls back to exec().
DlgConfig::ModalRunner& Runner() {
    static DlgConfig::ModalRunner runner;
    return runner;
}

// The rule of the start-up: a stored name holding "Italian" gives the
// Italian interface ("Italian" and "Italiano" alike), any other English.
bool NamesItalian(const QString& name) {
    // The match is case-sensitive, so "italian" in lower case gives English.
    return name.contains(QLatin1String("Italian"));
}

// Sets the object name and returns the same widget, so creation, naming and assignment fit in one
// expression.
template <class W> W* Named(W* w, const char* name) {
    w->setObjectName(QString::fromLatin1(name));
    return w;
}
} // namespace

// Each widget is created with a parent, so Qt deletes it along with the dialog. Texts come from
// the string table, and the values are filled in later by OnInitDialog rather than here.
DlgConfig::DlgConfig(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("dlg2142"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/app.svg")));

    auto* paletteGroup = Named(new QGroupBox(this), "group1096");
    m_strip = Named(new CPalWnd(paletteGroup), "palwnd1123");
    // With stretch 1 in its group, the strip takes the group's spare height, and never less than
    // 160.
    m_strip->setMinimumSize(24, 160);
    m_palList = Named(new QComboBox(paletteGroup), "combo1301");
    auto* pl = new QVBoxLayout(paletteGroup);
    pl->addWidget(m_palList);
    pl->addWidget(m_strip, 1, Qt::AlignHCenter);

    auto* scaleGroup = Named(new QGroupBox(this), "group1097");
    auto* iconLabel = Named(new QLabel(scaleGroup), "label1091");
    m_iconRange = Named(new QComboBox(scaleGroup), "combo1336");
    auto* prjLabel = Named(new QLabel(scaleGroup), "label1092");
    m_prjRange = Named(new QComboBox(scaleGroup), "combo1340");
    auto* sl = new QGridLayout(scaleGroup);
    sl->addWidget(iconLabel, 0, 0);
    sl->addWidget(m_iconRange, 0, 1);
    sl->addWidget(prjLabel, 1, 0);
    sl->addWidget(m_prjRange, 1, 1);

    auto* unitGroup = Named(new QGroupBox(this), "group1099");
    m_celsius = Named(new QRadioButton(unitGroup), "radio1070");
    m_fahrenheit = Named(new QRadioButton(unitGroup), "radio1071");
    auto* ul = new QVBoxLayout(unitGroup);
    ul->addWidget(m_celsius);
    ul->addWidget(m_fahrenheit);

    auto* decGroup = Named(new QGroupBox(this), "group1103");
    m_dec0 = Named(new QRadioButton(QStringLiteral("0"), decGroup), "radio1365");
    m_dec1 = Named(new QRadioButton(QStringLiteral("1"), decGroup), "radio1127");
    m_dec2 = Named(new QRadioButton(QStringLiteral("2"), decGroup), "radio1128");
    auto* dl = new QHBoxLayout(decGroup);
    dl->addWidget(m_dec0);
    dl->addWidget(m_dec1);
    dl->addWidget(m_dec2);

    auto* prjGroup = Named(new QGroupBox(this), "group1098");
    m_addBox = Named(new QCheckBox(prjGroup), "check1461");
    m_lastPrjBox = Named(new QCheckBox(prjGroup), "check1462");
    m_mixBox = Named(new QCheckBox(QStringLiteral("Sfondo attivo all'apertura immagine"), prjGroup),
                     "check1465");
    auto* prl = new QVBoxLayout(prjGroup);
    prl->addWidget(m_addBox);
    prl->addWidget(m_lastPrjBox);
    prl->addWidget(m_mixBox);

    auto* langGroup = Named(new QGroupBox(this), "group1101");
    m_language = Named(new QComboBox(langGroup), "combo1332");
    m_languageWarning = Named(new QLabel(langGroup), "label1102");
    m_languageWarning->setWordWrap(true);
    auto* ll = new QVBoxLayout(langGroup);
    ll->addWidget(m_language);
    ll->addWidget(m_languageWarning);

    auto* dirGroup = Named(new QGroupBox(this), "group1100");
    auto* dirLayout = new QGridLayout(dirGroup);
    // One row per working folder. The pointers to members let one loop create the label, edit and
    // browse button and store the edit and button into m_palEdit/m_palBrowse,
    // m_prjEdit/m_prjBrowse and m_expEdit/m_expBrowse.
    const struct {
        const char *label, *edit, *button;
        QLineEdit** editOut;
        QPushButton** buttonOut;
        unsigned text;
    } rows[] = {{"label1093", "edit1172", "button1170", &m_palEdit, &m_palBrowse, kPalFolder},
                {"label1094", "edit1176", "button1174", &m_prjEdit, &m_prjBrowse, kProject},
                {"label1095", "edit1182", "button1178", &m_expEdit, &m_expBrowse, kExport}};
    int row = 0;
    for (const auto& r : rows) {
        auto* label = Named(new QLabel(Res(r.text), dirGroup), r.label);
        *r.editOut = Named(new QLineEdit(dirGroup), r.edit);
        *r.buttonOut = Named(new QPushButton(dirGroup), r.button);
        (*r.buttonOut)->setFlat(true);
        (*r.buttonOut)->setIcon(QIcon(QStringLiteral(":/icons/folder.svg")));
        (*r.buttonOut)->setToolTip(Res(kBrowseTip));
        dirLayout->addWidget(label, row, 0);
        dirLayout->addWidget(*r.editOut, row, 1);
        dirLayout->addWidget(*r.buttonOut, row, 2);
        ++row;
    }

    m_ok = Named(new QPushButton(this), "button1");
    m_cancel = Named(new QPushButton(this), "button2");
    m_ok->setDefault(true);

    // Three columns: the palette on the left, the scale, unit, decimals and language in the
    // middle, and the project and folders on the right. The right column takes the spare width and
    // ends with the buttons under a stretch.
    auto* left = new QVBoxLayout;
    left->addWidget(paletteGroup, 1);
    auto* middle = new QVBoxLayout;
    middle->addWidget(scaleGroup);
    middle->addWidget(unitGroup);
    middle->addWidget(decGroup);
    middle->addWidget(langGroup);
    auto* right = new QVBoxLayout;
    right->addWidget(prjGroup);
    right->addWidget(dirGroup);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    right->addStretch(1);
    right->addLayout(buttons);
    auto* top = new QHBoxLayout(this);
    top->addLayout(left);
    top->addLayout(middle);
    top->addLayout(right, 1);

    // The opening texts, all from the string table of the interface language.
    setWindowTitle(Res(kCaption));
    paletteGroup->setTitle(Res(kPalette));
    scaleGroup->setTitle(Res(kTempScale));
    iconLabel->setText(Res(kIconRange));
    prjLabel->setText(Res(kPrjRange));
    unitGroup->setTitle(Res(kUnit));
    m_celsius->setText(Res(kCelsius));
    m_fahrenheit->setText(Res(kFahrenheit));
    decGroup->setTitle(Res(kDecimals));
    prjGroup->setTitle(Res(kProject));
    m_addBox->setText(Res(kAutoAdd));
    m_lastPrjBox->setText(Res(kOpenLast));
    langGroup->setTitle(Res(kLanguage));
    dirGroup->setTitle(Res(kWorkDir));
    m_ok->setText(Res(kOk));
    m_cancel->setText(Res(kCancel));

    connect(m_ok, &QPushButton::clicked, this, &DlgConfig::OnOK);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // currentIndexChanged also fires on clear() and addItem(), which is why OnInitDialog blocks
    // these signals while it fills the lists.
    connect(m_palList, &QComboBox::currentIndexChanged, this, &DlgConfig::OnPaletteSelected);
    connect(m_language, &QComboBox::currentIndexChanged, this, &DlgConfig::OnLanguageSelected);
    // Both range lists share one slot, which tells them apart with sender().
    connect(m_iconRange, &QComboBox::currentIndexChanged, this, &DlgConfig::OnRangeSelected);
    connect(m_prjRange, &QComboBox::currentIndexChanged, this, &DlgConfig::OnRangeSelected);
    // The folder strings are passed by reference, so a browse writes straight into m_palFolder,
    // m_prjFolder or m_expFolder.
    connect(m_palBrowse, &QPushButton::clicked, this,
            [this] { Browse(m_palEdit, m_palFolder, kPalTitle); });
    connect(m_prjBrowse, &QPushButton::clicked, this,
            [this] { Browse(m_prjEdit, m_prjFolder, kPrjTitle); });
    connect(m_expBrowse, &QPushButton::clicked, this,
            [this] { Browse(m_expEdit, m_expFolder, kExpTitle); });
}

// Expects the public fields to be set beforehand. Out-of-range values are brought into range here
// and written back, so a later OnOK or Apply sees the normalised ones.
void DlgConfig::OnInitDialog() {
    m_languageWarning->clear();
    // The lists are filled and selected with their signals blocked: opening
    // is not a choice of the user's.
    const QSignalBlocker b1(m_palList), b2(m_iconRange), b3(m_prjRange), b4(m_language);
    m_palList->clear();
    for (const std::string& title : ListPaletteFiles(m_appPalFolder.toStdString()))
        m_palList->addItem(QString::fromStdString(title));

    m_iconRange->clear();
    m_iconRange->addItems({Res(kAutoRange), Res(kViewRange)});
    // Any value other than 2 means the automatic range and is stored as 1. For example 0 becomes
    // 1.
    if (m_autoGainDef == 2) {
        m_iconRange->setCurrentIndex(1);
    } else {
        m_iconRange->setCurrentIndex(0);
        m_autoGainDef = 1;
    }
    // Values outside 1..3 become 0, the custom range, which matches the first entry of the list
    // below.
    if (m_prjGainDef < 1 || m_prjGainDef > 3)
        m_prjGainDef = 0;
    m_prjRange->clear();
    m_prjRange->addItems({Res(kCustomRange), Res(kAutoRange), Res(kViewRange), Res(kSetupRange)});
    m_prjRange->setCurrentIndex(m_prjGainDef);

    m_language->clear();
    m_language->addItems({QStringLiteral("English"), QStringLiteral("Italiano")});
    // The entry of the language the stored name gives, whatever its spelling.
    m_language->setCurrentIndex(NamesItalian(m_lngName) ? 1 : 0);
    // A language stored for the next start that is not the one running
    // (a choice made earlier in this run) is said at once.
    if (!m_currentLanguage.isEmpty() && NamesItalian(m_lngName) != NamesItalian(m_currentLanguage))
        m_languageWarning->setText(Res(kLangWarning));

    // MatchFixedString compares the whole text without regard to case. When nothing matches, the
    // index is -1: the list shows no selection, the strip stays cleared and m_palName keeps its
    // stored value.
    const int pal = m_palList->findText(m_palName, Qt::MatchFixedString);
    m_palList->setCurrentIndex(pal);
    m_strip->ClearPalette();
    // The selection signal is blocked here, so the preview has to be loaded by a direct call.
    if (pal >= 0)
        OnPaletteSelected();

    (m_unit == 1 ? m_fahrenheit : m_celsius)->setChecked(true);
    m_addBox->setChecked(m_autoPrjAdd);
    m_lastPrjBox->setChecked(m_autoLoadPrj);
    m_mixBox->setChecked(m_mixLoadOn);
    (m_decimals == 1 ? m_dec1 : m_decimals == 2 ? m_dec2 : m_dec0)->setChecked(true);
    m_palEdit->setText(m_palFolder);
    m_prjEdit->setText(m_prjFolder);
    m_expEdit->setText(m_expFolder);
}

// Loads the selected palette from the folder in force when the dialog opened, not from the edit.
// For example m_appPalFolder "pal" and the entry "Iron" give "pal/Iron.pal".
void DlgConfig::OnPaletteSelected() {
    // Returns when the list is empty or has nothing selected.
    if (m_palList->currentIndex() < 0)
        return;
    // The name is taken even if the file then fails to load.
    m_palName = m_palList->currentText();
    const std::string path =
        (WithSeparator(m_appPalFolder) + m_palName + QStringLiteral(".pal")).toStdString();
    // Up to 256 colours go into m_palColors. The strip gets them only when the load reports
    // success; otherwise it keeps what it showed before.
    if (LoadPaletteFile(path, 256, m_palColors))
        m_strip->SetPalette(m_palColors.data());
}

// For example, with "Italian" stored and "Italiano" chosen, m_lngName stays "Italian". Choosing
// "English" replaces it.
void DlgConfig::OnLanguageSelected() {
    const QString choice = m_language->currentText();
    // A name of the same language stays as stored.
    if (NamesItalian(choice) != NamesItalian(m_lngName))
        m_lngName = choice;
    // The warning shows while the chosen language differs from the running one and goes away when
    // the user switches back. An empty m_currentLanguage counts as English.
    m_languageWarning->setText(
        NamesItalian(choice) == NamesItalian(m_currentLanguage) ? QString() : Res(kLangWarning));
}

void DlgConfig::OnRangeSelected() {
    // Index 0 (automatic) is stored as 1 and index 1 (view) as 2. An index of -1, seen while a
    // list is cleared, changes nothing.
    if (sender() == m_iconRange && m_iconRange->currentIndex() >= 0)
        m_autoGainDef = m_iconRange->currentIndex() == 0 ? 1 : 2;
    if (sender() == m_prjRange && m_prjRange->currentIndex() >= 0)
        m_prjGainDef = m_prjRange->currentIndex();
}

void DlgConfig::Browse(QLineEdit* edit, QString& value, unsigned titleId) {
    // The typed text is taken first: it becomes the picker's starting folder and stays in the
    // value even if the picker is cancelled.
    value = edit->text();
    CFolderDlg picker(true, value, this);
    picker.m_strTitle = Res(titleId);
    if (picker.DoModal() != IDOK)
        return;
    // The separator is added so the stored folder has the same form OnOK gives it.
    value = WithSeparator(picker.GetFolder());
    edit->setText(value);
}

// Palette, language and range modes are already in the fields from their slots, so only the
// remaining controls are read here. Folders typed by hand get their separator.
void DlgConfig::OnOK() {
    m_palFolder = WithSeparator(m_palEdit->text());
    m_prjFolder = WithSeparator(m_prjEdit->text());
    m_expFolder = WithSeparator(m_expEdit->text());
    m_autoPrjAdd = m_addBox->isChecked();
    m_autoLoadPrj = m_lastPrjBox->isChecked();
    m_mixLoadOn = m_mixBox->isChecked();
    m_unit = m_fahrenheit->isChecked() ? 1 : 0;
    // dec0 gives 0, dec1 gives 1, and anything else gives 2.
    m_decimals = m_dec0->isChecked() ? 0 : (m_dec1->isChecked() ? 1 : 2);
    accept();
}

// Swaps the new runner into the shared slot and returns the one it replaced, so a caller can put
// it back later.
DlgConfig::ModalRunner DlgConfig::SetModalRunner(ModalRunner runner) {
    std::swap(runner, Runner());
    return runner;
}

int DlgConfig::DoModal() {
    // Controls are refilled from the fields on every run, before either the runner or exec() shows
    // them.
    OnInitDialog();
    return Runner() ? Runner()(*this) : exec();
}

void RunConfigDialog(QWidget* parent) {
    DlgConfig dlg(parent);
    dlg.m_unit = dllVar.unit;
    dlg.m_decimals = static_cast<short>(dllVar.decimals);
    dlg.m_autoPrjAdd = theApp.AutoPrjAdd != 0;
    dlg.m_autoLoadPrj = theApp.AutoLoadPrj != 0;
    dlg.m_mixLoadOn = theApp.MixLoadON != 0;
    dlg.m_palFolder = QString::fromStdString(theApp.m_palFolder);
    dlg.m_prjFolder = QString::fromStdString(theApp.m_prjFolder);
    dlg.m_expFolder = QString::fromStdString(theApp.m_expFolder);
    // The list and preview stay on this folder for the whole run, even if the user edits the
    // palette folder.
    dlg.m_appPalFolder = dlg.m_palFolder;
    dlg.m_lngName = QString::fromStdString(theApp.m_lngName);
    // The running language, taken from the language id, as opposed to m_lngName, which is only the
    // stored name.
    dlg.m_currentLanguage =
        theApp.m_wLangId == kLangItalian ? QStringLiteral("Italiano") : QStringLiteral("English");
    dlg.m_palName = QString::fromStdString(theApp.m_palName);
    dlg.m_autoGainDef = theApp.m_AutoGainDef;
    dlg.m_prjGainDef = theApp.m_PrjGainDef;
    // A cancel applies nothing, even though the slots may already have changed fields of dlg.
    if (dlg.DoModal() == QDialog::Accepted)
        ApplyConfigDialog(dlg);
}

void ApplyConfigDialog(const DlgConfig& dlg) {
    if (dlg.m_lngName.toStdString() != theApp.m_lngName)
        theApp.m_lngName = dlg.m_lngName.toStdString();
    theApp.AutoPrjAdd = dlg.m_autoPrjAdd ? 1 : 0;
    theApp.AutoLoadPrj = dlg.m_autoLoadPrj ? 1 : 0;
    theApp.MixLoadON = dlg.m_mixLoadOn ? 1 : 0;
    theApp.m_palFolder = dlg.m_palFolder.toStdString();
    theApp.m_prjFolder = dlg.m_prjFolder.toStdString();
    theApp.m_expFolder = dlg.m_expFolder.toStdString();
    theApp.m_palName = dlg.m_palName.toStdString();
    // Read again without a word: the dialog already told about this file.
    std::vector<std::uint8_t> bytes;
    // The folder already ends with its separator from OnOK, so plain concatenation builds the file
    // path. The colour count changes only when the data decodes as Ok; otherwise the previous
    // count stays.
    regular_file::Read(theApp.m_palFolder + theApp.m_palName + ".pal", kMaxPaletteFileSize, bytes);
    const PaletteDecodeResult read = DecodePaletteData(bytes, 256, theApp.m_palColors);
    if (read.code == PaletteStatus::Ok)
        theApp.m_palNumColors = read.count;
    theApp.m_AutoGainDef = dlg.m_autoGainDef;
    theApp.m_PrjGainDef = dlg.m_prjGainDef;
    theApp.NormalizeFolders();
    dllVar.decimals = dlg.m_decimals;
    // Field width 5 with 0, 1 or 2 decimals. For example, with 1 decimal, 23.456 prints as "
    // 23.5".
    dllVar.format = dlg.m_decimals == 0 ? "%5.0f" : dlg.m_decimals == 1 ? "%5.1f" : "%5.2f";
    // The conversion runs only on a real change. Each open document whose image exists and is
    // thermal gets the new unit and a refresh of its views; other documents are skipped.
    if (dlg.m_unit != theApp.GetThermalUnit()) {
        theApp.SetThermalUnit(dlg.m_unit);
        if (theApp.m_pDocTemplate)
            for (CQuvaDoc* doc : theApp.m_pDocTemplate->GetDocuments()) {
                CxImage* image = doc->GetImage();
                if (!image || !image->IsThermalImage())
                    continue;
                image->SetThermalUnit(dlg.m_unit);
                doc->UpdateAllViews(nullptr, 0);
            }
        // The bar's figures, its edits and the scale-limits window are in the
        // old unit until reloaded; the tool window's pages until redrawn.
        theApp.UpdatePaletteBar();
        theApp.RedrawToolPane();
    }
}
