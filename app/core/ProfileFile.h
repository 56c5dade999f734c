#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QMetaType>
#include <QSettings>

// The profile is INI text, the layout the settings store has always written
// (sections, %-escaped keys, quoted and escaped values, @ByteArray blocks).
// The program keeps texts, whole numbers (as text) and byte blocks in it.
// Any other kind of value a file holds (a serialised object, a list, a
// geometry) is never built: a few bytes of such a value can ask for
// gigabytes or for objects the program cannot make. It stays in the map as
// its text, which reads as no value and is written back as it stood.
namespace profile_file {

// A value the program does not read: the file's bytes after the '='.
struct KeptText {
    QByteArray text;
    friend bool operator==(const KeptText&, const KeptText&) = default;
};

// Every key and value the text holds. Lines that are neither a section, a
// key with its value nor a comment are passed over, and so is a value of
// another kind that runs open to the end of the text.
QSettings::SettingsMap Parse(QByteArrayView text);

// The text of a map, readable by Parse and by the store's own INI reader.
QByteArray Compose(const QSettings::SettingsMap& map);

// The settings store's format for a profile file.
QSettings::Format Format();

} // namespace profile_file

Q_DECLARE_METATYPE(profile_file::KeptText)
