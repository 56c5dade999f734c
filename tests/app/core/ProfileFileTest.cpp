/*
 * Checks that profile_file::Parse and profile_file::Compose agree with the INI format of QSettings
 * in both directions. Text written by one side is read by the other, and the values are compared
 * by kind through Kind and Kinds: text, bytes, invalid or not read. ReadWithQt and WriteWithQt
 * pass the peer's side through a new file in a per-test temporary directory. Further cases feed
 * hand-edited INI text to both readers. Others hold values Parse must keep unbuilt as KeptText and
 * Compose must write back line for line, or values left open to the end of the text, which must be
 * dropped.
 */
#include "app/core/ProfileFile.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRect>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <string>
#include <utility>
#include <vector>

namespace {

using Map = QSettings::SettingsMap;

// The settings store's own INI reader and writer are the peer: each case
// gets a file of its own, as the store keeps what it read of a file.
class ProfileFileTest : public ::testing::Test {
protected:
    // The serial makes each name new within a test, peer0.ini, peer1.ini and so on; gtest builds a
    // fresh fixture, and so a fresh directory, for every test.
    QString NewPath() { return dir.filePath(QString("peer%1.ini").arg(serial++)); }

    // Writes the raw bytes unchanged and lets QSettings parse them. The map keeps every key
    // allKeys reports, with section and key joined by a slash.
    Map ReadWithQt(const QByteArray& text) {
        const QString path = NewPath();
        QFile file(path);
        // A failed open is reported but not fatal, so the QSettings below would then read an
        // absent file and give an empty map.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        file.close();
        QSettings settings(path, QSettings::IniFormat);
        Map map;
        for (const QString& key : settings.allKeys())
            map.insert(key, settings.value(key));
        return map;
    }

    // The inner scope ends the QSettings object, whose destruction writes its values to disk,
    // before the file is opened and read back.
    QByteArray WriteWithQt(const Map& map) {
        const QString path = NewPath();
        {
            QSettings settings(path, QSettings::IniFormat);
            for (auto it = map.cbegin(); it != map.cend(); ++it)
                settings.setValue(it.key(), it.value());
        }
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }

    QTemporaryDir dir;
    int serial = 0;
};

// What a value is to the program: a text, a byte block, or nothing it reads.
std::string Kind(const QVariant& value) {
    if (value.metaType() == QMetaType::fromType<profile_file::KeptText>())
        return "not read";
    // Bytes are shown in hex so that nul and high bytes compare and print readably. Anything else
    // QSettings builds, such as a QRect or a QStringList, counts as not read, the same as our
    // KeptText, so the peer's objects and our kept lines compare equal.
    switch (value.typeId()) {
    case QMetaType::QString:
        return "text " + value.toString().toStdString();
    case QMetaType::QByteArray:
        return "bytes " + value.toByteArray().toHex().toStdString();
    case QMetaType::UnknownType:
        return "invalid";
    default: // lists, geometry, objects
        return "not read";
    }
}

// SettingsMap is ordered by key, so the pairs come in key order. Comparing two results compares
// key sets and kinds at once, and a failure prints both lists.
std::vector<std::pair<std::string, std::string>> Kinds(const Map& map) {
    std::vector<std::pair<std::string, std::string>> kinds;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        kinds.emplace_back(it.key().toStdString(), Kind(it.value()));
    return kinds;
}

// Covers texts INI must escape: blanks at both ends, separators, quotes, backslashes, control
// characters, a nul and a character beyond 16 bits. It adds texts starting with @ that must stay
// texts, an empty text and empty bytes, and keys with no section, in General, with non-ASCII
// characters and with two slashes.
Map ValuesTheProgramKeeps() {
    QByteArray everyByte;
    // Each byte value from 0 to 255 once, in order.
    for (int b = 0; b < 256; ++b)
        everyByte += char(b);
    return {
        {"ORX_Config/m_imgFolder", QString("/home/u/Camera shots/")},
        {"ORX_Config/m_palName", QString("palette_01")},
        {"ORX_Config/m_TmaxDef", QString("100.0")},
        {"ORX_Config/empty", QString()},
        {"Recent File List/File1", QString::fromUtf8("/home/u/caf\xC3\xA9 \xE6\xBC\xA2/a.eir")},
        {"S/spaces", QString("  both ends ")},
        {"S/separators", QString("a;b,c=d")},
        {"S/quotes", QString("say \"hi\" \\ back\\slash\\")},
        {"S/controls", QString::fromLatin1("tab\tnew\nline\rbell\a\x01"
                                           "1f\x7f")},
        {"S/at", QString("@look")},
        {"S/atat", QString("@@two")},
        {"S/named", QString("@ByteArray(not bytes)")},
        {"S/nul", QString::fromLatin1("a\0"
                                      "12",
                                      4)},
        {"S/wide", QString::fromUtf8("\xF0\x9F\x98\x80 emoji")},
        {"S/number", QString("-7")},
        {"Screen/state", everyByte},
        {"Screen/digits", QByteArray("\0"
                                     "9af\xff"
                                     "0",
                                     6)},
        {"Screen/none", QByteArray()},
        {"top", QString("no section")},
        {"General/y", QString("and General")},
        {"k \xC3\xA9 key/sub key", QString("escaped keys")},
        {QString::fromUtf8("\xE6\xBC\xA2/\xE5\xAD\x97"), QString("wide keys")},
        {"A/b/c", QString("nested")},
    };
}

TEST_F(ProfileFileTest, EveryValueTheProgramKeepsReadsTheSameWhicheverSideWroteIt) {
    const Map values = ValuesTheProgramKeeps();
    // The store's writer, then ours.
    EXPECT_EQ(Kinds(profile_file::Parse(WriteWithQt(values))), Kinds(values));
    // Three checks: QSettings' output must parse to the same kinds, our output must read in
    // QSettings with the same kinds, and our own round trip must give back the exact map.
    const QByteArray ours = profile_file::Compose(values);
    EXPECT_EQ(Kinds(ReadWithQt(ours)), Kinds(values)) << ours.toStdString();
    // Exact equality, beyond kinds: no text may come back as bytes or with a character changed.
    EXPECT_EQ(profile_file::Parse(ours), values);

    // A whole number goes as its text, as the store writes it.
    const Map number = {{"S/n", -7}};
    // Compared byte for byte with the file QSettings writes, section header and line ends
    // included.
    EXPECT_EQ(profile_file::Compose(number), WriteWithQt(number));
}

TEST_F(ProfileFileTest, HandEditedTextsReadAsTheStoresOwnReaderReadsThem) {
    const char* const texts[] = {
        "[A]\r\nx=1\r\ny=2\r\n",
        "\xEF\xBB\xBF[A]\nx=1\n",
        "; a comment\n[A]\n  x  =  spaced value  \t\n",
        "[A]\nx=value ; a comment\ny=\"a ; b\" \n",
        "[A]\nx=\"two\nlines\"\ny=3\n",
        "[A]\nx=first\\\nsecond\ny=4\n",
        "[A]\njunk line\ny=2\n[B\nz=3\n",
        "[general]\nx=1\n[%General]\ny=2\n[ Spaced ]\nz=3\n",
        "[A%20B]\nk%20sp=1\nk\\sub=2\n%U00e9%U6f22=3\n%zz%=4\n",
        "[A]\nx=\\x41\\101\\q\\x\\\\ \ny=\\x4g\\0\\\"\n",
        "x=top\n[A]\ny=1\n",
        "[A]\nx=a, b\ny= \"a, b\" \nz=,\n",
        "[A]\nx=\ny=\"\"\nz=  \n",
        "[A]\nx=@@at\ny=@ByteArray(\\0\\xff\\x10)\nz=@String(a\\0b)\nw=@Invalid()\nv=@nothing\n",
        "[A]\nx=caf\xC3\xA9\ny=\xE6\xBC\xA2\n",
        "[A]\nx=\"unclosed\n",
        "[A]\nx=1\n[A]\ny=2\nx=3\n",
    };
    // The text goes to Parse directly and to QSettings through a file; it is printed on failure to
    // name the case.
    for (const char* text : texts)
        EXPECT_EQ(Kinds(profile_file::Parse(text)), Kinds(ReadWithQt(text))) << text;
}

TEST_F(ProfileFileTest, AValueOfAnotherKindIsNeverBuiltAndIsWrittenBackAsItStood) {
    // Serialised objects that would ask for gigabytes (a list of 2^28
    // values, a polygon of 2^31 points), a picture, a date, a rectangle and
    // lists: none is built, and each line comes back as it was.
    const std::vector<std::string> lines = {
        "list=@Variant(\\0\\0\\0\\t\\x10\\0\\0\\0)",
        "polygon=@Variant(\\0\\0\\0G\\x7f\\xff\\xff\\xff)",
        "picture=@Variant(\\0\\0\\0\\x41\\0\\0\\0\\0\\0)",
        "date=@DateTime(\\0\\0\\0\\x10\\0\\0%\\x80\\0\\0\\0\\0\\0\\x2)",
        "rect=@Rect(1 2 3 4)",
        "names=a, \"b, c\", @Variant(\\0\\0\\0\\t\\x10\\0\\0\\0)",
        "quoted=\" x\", y",
    };
    std::string text = "[Kept]\n";
    for (const std::string& line : lines)
        text += line + "\n";
    text += "[Read]\nx=1\n";
    const Map map = profile_file::Parse(QByteArray::fromStdString(text));
    // One entry per kept line plus Read/x; a line dropped or split into two keys would change the
    // count.
    ASSERT_EQ(map.size(), qsizetype(lines.size() + 1));
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        if (it.key() != "Read/x")
            EXPECT_EQ(it.value().metaType(), QMetaType::fromType<profile_file::KeptText>())
                << it.key().toStdString();
    // Beside the kept lines, an ordinary value still parses into a QString.
    EXPECT_EQ(map.value("Read/x"), QVariant("1"));

    // A key is added so Compose writes a changed map; each kept line must still appear whole,
    // followed by its line end.
    Map changed = map;
    changed.insert("Read/y", QString("new"));
    const QByteArray written = profile_file::Compose(changed);
    for (const std::string& line : lines)
        EXPECT_NE(written.indexOf(QByteArray::fromStdString(line + "\n")), -1)
            << line << "\n"
            << written.toStdString();
    // The harmless ones are what they were to the store, too.
    Map harmless;
    // Only the rectangle, the quoted list and the new text go to QSettings here.
    for (const char* key : {"Kept/rect", "Kept/quoted", "Read/y"})
        harmless.insert(key, changed.value(key));
    const Map peer = ReadWithQt(profile_file::Compose(harmless));
    // QSettings builds the same rectangle and two-item list from our output as it would from the
    // hand-written lines.
    EXPECT_EQ(peer.value("Kept/rect").toRect(), QRect(1, 2, 3, 4));
    EXPECT_EQ(peer.value("Kept/quoted").toStringList(), (QStringList{" x", "y"}));
    EXPECT_EQ(peer.value("Read/y"), QVariant("new"));
}

TEST_F(ProfileFileTest, AValueOpenToTheEndOfTheTextIsPassedOverNotWrittenIntoTheNextLine) {
    // Written back as it stood, each of these would carry the line after it
    // into its own value.
    for (const char* open : {"x=a, \"b", "x=a, b\\", "x=a, b\\\n", "x=@Rect(1 2 3 4)\\"}) {
        // The open value is the last thing in the text, after a complete section B, so the only
        // thing it could run into is the end.
        const QByteArray text = QByteArray("[B]\ny=1\n[A]\n") + open;
        const Map map = profile_file::Parse(text);
        // Parse drops the open line entirely and keeps B/y alone.
        EXPECT_EQ(map, (Map{{"B/y", QString("1")}})) << open;
        Map more = map;
        more.insert("C/z", QString("2"));
        // A key written after the dropped line must come back as written, so nothing open was
        // carried into it.
        EXPECT_EQ(profile_file::Parse(profile_file::Compose(more)), more) << open;
    }
}

} // namespace
