/*
 * Writes bytes to a serial port and logs either what was sent or why sending failed.
 */
#include "dialogs/envoimemo.h"

#include "instruments/notation.h"
#include "serial/apdcomport.h"

#include <QPlainTextEdit>

void EnvoieEtNote(TApdComPort* port, const QByteArray& octets, const QByteArray& note,
                  QPlainTextEdit* journal) {
    // With no port or a closed port, nothing is sent and the reason is logged.
    if (!port || !port->Open()) {
        journal->appendPlainText(QStringLiteral("Envoi impossible : pas de voie série ouverte"));
        return;
    }
    try {
        port->PutString(octets);
        // The send is logged only once PutString has returned without throwing.
        journal->appendPlainText(QStringLiteral("Envoi de : ") + CodeEnTexte(note));
    } catch (const EAPDException& e) {
        journal->appendPlainText(QStringLiteral("Erreur de la voie série : ") + e.texte());
    }
}
