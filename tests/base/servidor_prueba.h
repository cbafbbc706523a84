// El servidor PostgreSQL de las pruebas (lo arranca servidor_pg.sh como
// accesorio de CTest): su dirección TCP, su clave y su socket. Cada prueba
// empieza con la base vacía.
#pragma once

#include <gtest/gtest.h>

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>

namespace cereza {

struct ServidorPrueba {
    QString carpeta, uri, clave;
    QString socket;  // la carpeta del socket del servidor
    int puerto = 0;
    bool Hay() const { return !uri.isEmpty(); }
    // La dirección por el socket de la carpeta (sin clave).
    QString Uri_Socket() const {
        return QStringLiteral("postgresql://cereza@/cereza?host=%1&port=%2").arg(socket).arg(puerto);
    }
};

inline QString Leer_Linea(const QString& archivo) {
    QFile f(archivo);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).trimmed() : QString();
}

inline ServidorPrueba Servidor_De_Pruebas() {
    ServidorPrueba s;
    s.carpeta = QStringLiteral(CEREZA_PG_PRUEBAS);
    s.uri = Leer_Linea(s.carpeta + QStringLiteral("/uri"));
    s.clave = Leer_Linea(s.carpeta + QStringLiteral("/clave"));
    s.puerto = Leer_Linea(s.carpeta + QStringLiteral("/puerto")).toInt();
    s.socket = Leer_Linea(s.carpeta + QStringLiteral("/socket"));
    return s;
}

// Deja la base "cereza" del servidor sin tablas, por el socket y en una
// conexión aparte.
inline void Vaciar_Servidor(const ServidorPrueba& s) {
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("vaciar"));
        db.setHostName(s.socket);
        db.setPort(s.puerto);
        db.setDatabaseName(QStringLiteral("cereza"));
        db.setUserName(QStringLiteral("cereza"));
        ASSERT_TRUE(db.open()) << db.lastError().text().toStdString();
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("DROP SCHEMA public CASCADE"))) << q.lastError().text().toStdString();
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE SCHEMA public")));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("vaciar"));
}

}  // namespace cereza
