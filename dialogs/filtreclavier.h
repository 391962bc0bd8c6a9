#pragma once

#include <QObject>
#include <QString>
#include <initializer_list>

class QWidget;

// Ctrl+letter types a Greek letter (Ctrl+Shift+letter the capital) in the boxes where names,
// symbols and units are typed, so that quantity symbols such as σ, λ or Δ can be typed there.
// Ctrl+C, Ctrl+X and Ctrl+V keep their clipboard meaning while text is selected. Everywhere
// else (numbers, file boxes, paths) the standard editing shortcuts work.
class TFiltreClavier : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    // Entry k (1..26, the letters A..Z) of the table.
    [[nodiscard]] static QChar lettreGrecque(int k, bool capitale);
    // Marks edit boxes (line, text or combo box edits) as taking Greek letters.
    static void permetGrec(std::initializer_list<QWidget*> boites);

protected:
    bool eventFilter(QObject* objet, QEvent* evenement) override;
};
