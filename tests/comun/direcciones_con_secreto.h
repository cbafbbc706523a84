// Direcciones de servidor que llevan un secreto («Zq9» y lo que sigue) en
// cada lugar donde alguien lo escribe por error: mal escritas, o bien
// escritas y que fallan al conectar (nadie escucha en 127.0.0.1:1). Ningún
// mensaje de ninguna cara puede repetir el secreto.
#pragma once

#include <QString>
#include <QStringList>

namespace cereza {

inline constexpr char kSecreto[] = "Zq9";

struct DireccionConSecreto {
    const char* que;
    QString direccion;
    bool bien_escrita;  // se lee y falla al conectar
};

inline const QList<DireccionConSecreto>& Direcciones_Con_Secreto() {
    static const QList<DireccionConSecreto> direcciones = {
        {"clave en el usuario", "postgresql://u:Zq9secret@127.0.0.1:1/db", false},
        {"opción password", "postgresql://u@h/db?sslmode=disable&password=Zq9secret", false},
        {"password con el «=» codificado", "postgresql://u@h/db?password%3DZq9secret", false},
        {"password con una letra codificada", "postgresql://u@h/db?%70assword=Zq9secret", false},
        {"PASSWORD en mayúsculas", "postgresql://u@h/db?PASSWORD=Zq9secret", false},
        {"sslpassword", "postgresql://u@h/db?sslpassword=Zq9secret&connect_timeout=5", false},
        {"clave con «/» sin codificar", "postgresql://u:12/Zq9secret@h/db", false},
        {"clave con «?» y «#» sin codificar", "postgresql://u:?Zq9secret#2@127.0.0.1:1", false},
        {"clave con «#» sin codificar", "postgresql://u:Zq9#secret@h/db", false},
        {"clave con «/» que deja un puerto ilegible", "postgresql://u:Zq9/secret@h/db", false},
        {"la clave sola como opción", "postgresql://u@h/db?Zq9secret", false},
        {"otra opción con el «=» codificado", "postgresql://u@h/db?sslmode=disable&x%3DZq9secret", false},
        {"valor de sslmode", "postgresql://u@127.0.0.1:1/db?sslmode=Zq9secret", false},
        {"opción desconocida", "postgresql://u@h/db?otra=Zq9secret", false},
        {"otra opción escondida en un valor", "postgresql://u@h/db?sslmode=disable%20password=Zq9secret", false},
        {"una sola barra", "postgresql:/u:Zq9secret@h/db", false},
        {"la clave en el nombre de la base", "postgresql://u@h/Zq9secret/db", false},
        {"espacio en el servidor", "postgresql://u@h/db?host=Zq9%20secret", false},
        {"archivo de llave", "postgresql://u@127.0.0.1:1/db?sslmode=disable&sslkey=/tmp/Zq9secret.key&connect_timeout=2",
         true},
        {"nombre de la aplicación", "postgresql://u@127.0.0.1:1/db?application_name=Zq9secret&connect_timeout=2", true},
        {"certificado raíz",
         "postgresql://u@127.0.0.1:1/db?sslmode=verify-full&sslrootcert=/tmp/Zq9secret.crt&connect_timeout=2", true},
    };
    return direcciones;
}

}  // namespace cereza
