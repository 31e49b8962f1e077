#pragma once

#include "AmbrivoCore.h"

#include <QDate>
#include <QString>
#include <optional>

namespace amb {

// The edition of an archive: the date in the first column of the first row
// of its table Versione.
class AMB_CORE_EXPORT ArchiveEdition
{
public:
    // What a database says of its edition.
    enum class State {
        Dated,
        // A database that reads but holds no edition: no table Versione, a
        // table without rows, or an empty first field. An archive made from
        // such a database by an earlier build is older than every edition.
        None,
        // No such file, a damaged file, a rollback journal still to play
        // back, a first field that is not a date.
        Unreadable,
    };
    struct Reading
    {
        State state = State::Unreadable;
        QDate date; // when dated
    };

    // The table that holds the edition, in any letter case.
    static QString table() { return QStringLiteral("Versione"); }
    // What a database says of its edition, from the first field of the
    // table's first row (a NULL read as empty): none for a database without
    // the table or a table without rows, and for an empty or blank field; a
    // date as the table holds it (ISO or dd/MM/yyyy); unreadable otherwise.
    static Reading ofFirstField(const std::optional<QString> &field);

    // A rollback journal beside the database (a write cut short): left for
    // its owner, the database then reads as unreadable, or played back
    // first, for a database that is the reader's own to write.
    enum class Journal { LeftAlone, PlayedBack };

    // The edition of the database at `path`, read without writing anything
    // to it but the playback of its journal where that is asked.
    static Reading examine(const QString &path, Journal journal = Journal::LeftAlone);
    // The date of a dated edition; none for any other.
    static std::optional<QDate> read(const QString &path, Journal journal = Journal::LeftAlone);
};

} // namespace amb
