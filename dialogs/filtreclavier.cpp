/*
 * An event filter turns Ctrl+letter into a Greek letter, and Ctrl+Shift+letter into the capital,
 * in edit boxes marked through a widget property. A ShortcutOverride event is accepted first so
 * that menu shortcuts leave the key to the box; the KeyPress that follows inserts the letter.
 * Unmarked, read-only or unfocused boxes and other key combinations pass through untouched.
 */
#include "dialogs/filtreclavier.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {
// Each table has 26 entries, one for each letter A..Z in order.
const QString capitales = QStringLiteral("ΑΒΧΔΕΦΓΗΙΨΚΛΜΝOΠΘΡΣΤUVΩΞYΖ");
const QString petites = QStringLiteral("αβχδεφγηιψκλμνοπθρστuvωξyζ");

// The edit box that has the focus, as a line edit or a text edit.
struct Edition {
    // editionActive sets at most one of the three pointers.
    QLineEdit* ligne = nullptr;
    QTextEdit* texte = nullptr;
    QPlainTextEdit* brut = nullptr;
    [[nodiscard]] bool existe() const { return ligne || texte || brut; }
    [[nodiscard]] bool aSelection() const {
        if (ligne) return ligne->hasSelectedText();
        if (texte) return texte->textCursor().hasSelection();
        return brut && brut->textCursor().hasSelection();
    }
    void insere(const QString& s) const {
        if (ligne) ligne->insert(s);
        if (texte) texte->insertPlainText(s);
        if (brut) brut->insertPlainText(s);
    }
};

const char* const proprieteGrec = "telmiraGrec";

// Returns an empty Edition unless the target is the focused widget, is marked, and is not
// read-only. For a spin box, its inner line edit is used.
Edition editionActive(QObject* cible) {
    QWidget* focus = QApplication::focusWidget();
    if (!focus || cible != focus || !focus->property(proprieteGrec).toBool()) return {};
    Edition e;
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(focus)) {
        e.ligne = spin->findChild<QLineEdit*>();
        if (spin->isReadOnly()) e.ligne = nullptr;
    } else if ((e.ligne = qobject_cast<QLineEdit*>(focus)) && e.ligne->isReadOnly()) {
        e.ligne = nullptr;
    } else if ((e.texte = qobject_cast<QTextEdit*>(focus)) && e.texte->isReadOnly()) {
        e.texte = nullptr;
    } else if ((e.brut = qobject_cast<QPlainTextEdit*>(focus)) && e.brut->isReadOnly()) {
        e.brut = nullptr;
    }
    return e;
}
} // namespace

QChar TFiltreClavier::lettreGrecque(int k, bool capitale) {
    // Outside 1..26 the result is a null QChar.
    if (k < 1 || k > 26) return {};
    return (capitale ? capitales : petites).at(k - 1);
}

void TFiltreClavier::permetGrec(std::initializer_list<QWidget*> boites) {
    for (QWidget* b : boites)
        if (b) b->setProperty(proprieteGrec, true);
}

bool TFiltreClavier::eventFilter(QObject* objet, QEvent* evenement) {
    const QEvent::Type type = evenement->type();
    // ShortcutOverride is handled as well as KeyPress, since a menu shortcut would otherwise take
    // Ctrl+letter first.
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride) return false;
    const auto* touche = static_cast<QKeyEvent*>(evenement);
    // The keypad flag is ignored. Ctrl combined with Alt or Meta is left alone.
    const Qt::KeyboardModifiers mods = touche->modifiers() & ~Qt::KeypadModifier;
    if (!(mods & Qt::ControlModifier) || (mods & (Qt::AltModifier | Qt::MetaModifier)))
        return false;
    if (touche->key() < Qt::Key_A || touche->key() > Qt::Key_Z) return false;
    const Edition edition = editionActive(objet);
    if (!edition.existe()) return false;

    // Key_A..Key_Z are consecutive values, so Ctrl+S gives k = 19, which is σ, or Σ with Shift.
    const int k = touche->key() - Qt::Key_A + 1;
    const bool capitale = mods & Qt::ShiftModifier;
    // With a selection, Ctrl+C, Ctrl+V and Ctrl+X are the edit box's own clipboard commands.
    if (!capitale && (k == 3 || k == 22 || k == 24) && edition.aSelection()) return false;
    if (type == QEvent::ShortcutOverride) {
        // Keeps menu shortcuts from taking the key before the edit box sees it.
        evenement->accept();
        return true;
    }
    // Returning true keeps the box from also treating Ctrl+letter as its own shortcut.
    edition.insere(lettreGrecque(k, capitale));
    return true;
}
