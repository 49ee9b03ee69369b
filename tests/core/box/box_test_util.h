#pragma once

#include "core/box/box_codec.h"
#include "core/box/box_value.h"
#include "core/journal/memo.h"

#include <QByteArray>
#include <QString>

// Helpers shared by the box tests: hand-made frames and files, value comparison.
namespace boxtest {

// One frame around raw key and value bytes, with a correct checksum unless told.
QByteArray rawFrame(const QByteArray &keyAndValue, bool validChecksum = true);
// The bytes of a text key.
QByteArray textKey(const QByteArray &utf8);
// A frame that stores `value` under text key `key`.
QByteArray valueFrame(const QString &key, const BoxValue &value,
                      const BoxAdapterRegistry *registry = nullptr);

QByteArray readFile(const QString &path);
void writeFile(const QString &path, const QByteArray &bytes);

// Structural equality; records compare as the Memos they hold.
bool sameValue(const BoxValue &a, const BoxValue &b);

// A memo with every optional field set and every list non-empty.
Memo fullMemo(const QString &id);

}  // namespace boxtest
