#pragma once

// La escritura de archivos (nucleo/modelo/escritura.h) con los textos de Qt.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <string>
#include <string_view>

#include "nucleo/modelo/escritura.h"

namespace cereza {

inline std::string Ruta_Local(const QString& ruta) { return QFile::encodeName(ruta).toStdString(); }

// Lanza ErrorEscritura.
inline void Escribir_Archivo(const QString& ruta, const QByteArray& bytes) {
    Escribir_Archivo(Ruta_Local(ruta), std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

inline QString Motivo(const ErrorEscritura& e) { return QString::fromStdString(e.motivo); }

}  // namespace cereza
