#pragma once
// The names in a folder chosen by a test of the name, listed without QDir's name filters:
// a wildcard filter is made into a regular expression, compiled (and translated to
// machine code) once the folder holds an entry, which loads and maps the whole expression
// library for a test of a prefix or a suffix.

#include <QDir>
#include <QString>
#include <QStringList>
#include <functional>

namespace kx {

// The names of the entries of `folder` that `filters` lets through (as QDir's filters do)
// and `wanted` accepts (every one without it), sorted; none for a missing folder.
QStringList entryNames(const QString& folder, QDir::Filters filters,
                       const std::function<bool(const QString& name)>& wanted = {});

} // namespace kx
