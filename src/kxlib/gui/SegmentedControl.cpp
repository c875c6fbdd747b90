#include "kxlib/gui/SegmentedControl.h"

#include "kxlib/gui/SegmentButton.h"

#include <QButtonGroup>
#include <QHBoxLayout>

namespace {

SegmentButton* segmentButton(QToolButton* b) { return static_cast<SegmentButton*>(b); }

} // namespace

SegmentedControl::SegmentedControl(QWidget* parent) : QWidget(parent) {
    row_ = new QHBoxLayout(this);
    row_->setContentsMargins(0, 0, 0, 0);
    row_->setSpacing(0);
    group_ = new QButtonGroup(this);
    group_->setExclusive(true);
    connect(group_, &QButtonGroup::idClicked, this, &SegmentedControl::segmentClicked);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

int SegmentedControl::addSegment(const QString& label, int tag, const QIcon& image) {
    auto* b = new SegmentButton(this);
    b->setCheckable(true);
    b->setAutoRaise(false);
    b->setFocusPolicy(Qt::TabFocus);
    b->setLabel(label);
    b->setIconSize(QSize(16, 16));
    b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    const int index = int(buttons_.size());
    buttons_.append(b);
    tags_.append(tag);
    group_->addButton(b, index);
    row_->addWidget(b);
    placeSegments();
    setImage(index, image);
    return index;
}

QToolButton* SegmentedControl::button(int segment) const {
    return segment >= 0 && segment < buttons_.size() ? buttons_[segment] : nullptr;
}

namespace {

// Text, image or both, as the button has them.
void fitButtonStyle(QToolButton& b) {
    b.setToolButtonStyle(b.icon().isNull()   ? Qt::ToolButtonTextOnly
                         : b.text().isEmpty() ? Qt::ToolButtonIconOnly
                                              : Qt::ToolButtonTextBesideIcon);
}

} // namespace

void SegmentedControl::setLabel(int segment, const QString& label) {
    if (QToolButton* b = button(segment)) {
        segmentButton(b)->setLabel(label);
        fitButtonStyle(*b);
    }
}

QString SegmentedControl::label(int segment) const {
    QToolButton* b = button(segment);
    return b ? segmentButton(b)->label() : QString();
}

void SegmentedControl::setImage(int segment, const QIcon& image) {
    QToolButton* b = button(segment);
    if (!b) return;
    b->setIcon(image);
    fitButtonStyle(*b);
}

void SegmentedControl::setSegmentToolTip(int segment, const QString& tip) {
    if (QToolButton* b = button(segment)) {
        b->setToolTip(tip);
        if (b->text().isEmpty()) b->setAccessibleName(tip);  // a picture: screen readers say the tip
    }
}

int SegmentedControl::tag(int segment) const { return segment >= 0 && segment < tags_.size() ? tags_[segment] : 0; }

int SegmentedControl::segmentWithTag(int tag) const { return int(tags_.indexOf(tag)); }

void SegmentedControl::setSegmentHidden(int segment, bool hidden) {
    if (QToolButton* b = button(segment)) {
        b->setHidden(hidden);
        placeSegments();
    }
}

int SegmentedControl::selectedSegment() const { return group_->checkedId(); }

int SegmentedControl::selectedTag() const { return tag(selectedSegment()); }

void SegmentedControl::setSelectedSegment(int segment) {
    if (QToolButton* b = button(segment)) {
        b->setChecked(true);
        return;
    }
    // An exclusive group keeps one button checked: it is let go for the moment.
    if (QAbstractButton* checked = group_->checkedButton()) {
        group_->setExclusive(false);
        checked->setChecked(false);
        group_->setExclusive(true);
    }
}

bool SegmentedControl::selectSegmentWithTag(int tag) {
    const int segment = segmentWithTag(tag);
    if (segment < 0) return false;
    setSelectedSegment(segment);
    return true;
}

void SegmentedControl::placeSegments() {
    // Joined buttons: the first and the last round the row's ends.
    QList<SegmentButton*> shown;
    for (QToolButton* b : buttons_)
        if (!b->isHidden()) shown.append(segmentButton(b));
    for (qsizetype i = 0; i < shown.size(); ++i) shown[i]->setPlace(i == 0, i == shown.size() - 1);
}
