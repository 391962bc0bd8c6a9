/*
 * A combo box that passes activated on as choisi only when it comes from a click. parcours_ is
 * raised around the base class's key and wheel handling, so entries reached by arrows, typed
 * letters or the wheel are not reported. Enter on its own emits valide instead.
 */
#include "dialogs/listechoix.h"

#include <QKeyEvent>

TListeChoix::TListeChoix(QWidget* parent) : QComboBox(parent) {
    connect(this, &QComboBox::activated, this, [this](int index) {
        // activated emitted during a key or wheel step arrives with parcours_ true and is dropped.
        // A click in the open list arrives with it false.
        if (!parcours_) Q_EMIT choisi(index);
    });
}

void TListeChoix::keyPressEvent(QKeyEvent* event) {
    // Enter with any modifier other than the keypad flag goes to QComboBox's own handling.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        event->accept();
        Q_EMIT valide();
        return;
    }
    parcours_ = true;
    QComboBox::keyPressEvent(event);
    parcours_ = false;
}

void TListeChoix::wheelEvent(QWheelEvent* event) {
    parcours_ = true;
    QComboBox::wheelEvent(event);
    parcours_ = false;
}
