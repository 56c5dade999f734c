/*
 * Writes a whole buffer through QSaveFile, so the target changes only when every step succeeds;
 * any failure abandons the partial write and passes Qt's error text back.
 */
#include "app/core/AtomicFile.h"

#include <QSaveFile>
#include <QString>

bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string* error) {
    QSaveFile file(QString::fromStdString(path));
    // Shared by the open and write failures; cancelWriting makes the following commit discard the
    // temporary file.
    const auto fail = [&] {
        if (error)
            *error = file.errorString().toStdString();
        file.cancelWriting();
        return false;
    };
    if (!file.open(QIODevice::WriteOnly))
        return fail();
    if (file.write(bytes.data(), static_cast<qint64>(bytes.size())) !=
        static_cast<qint64>(bytes.size()))
        return fail();
    if (!file.commit()) {
        if (error)
            *error = file.errorString().toStdString();
        return false;
    }
    return true;
}
