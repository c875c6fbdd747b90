#include "core/FolderEntries.h"

#include <QDirIterator>

#include <algorithm>

namespace kx {

QStringList entryNames(const QString& folder, QDir::Filters filters, const std::function<bool(const QString& name)>& wanted) {
    QStringList names;
    QDirIterator it(folder, filters);
    while (it.hasNext()) {
        it.next();
        const QString name = it.fileName();
        if (!wanted || wanted(name)) names.append(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace kx
