// Un archivo de casos abierto desde el escritorio (doble clic) mientras el
// programa ya corre va a la copia que corre, no a una segunda. Las copias de
// un usuario que usan la misma base de casos se encuentran en un socket local
// de la carpeta privada del usuario (base/temporales.h), y cada lado mira que
// el otro sea del mismo usuario. La primera que arranca escucha; una que
// arranca con un archivo y la encuentra se lo entrega y termina.
//
//   EncuentroCopias encuentro;          // toma el candado de esta base
//   if (encuentro.Entregar(archivo)) return 0;
//   encuentro.Escuchar();               // suelta el candado
//   ...
//   encuentro.Atender([](const QString& archivo) { … });
//
// Entregar y Escuchar van bajo un mismo candado (flock): dos copias que
// arrancan juntas no quedan las dos sin encontrarse.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class QLocalServer;
class QLocalSocket;

namespace cereza {

class EncuentroCopias : public QObject {
    Q_OBJECT
public:
    // El punto de encuentro de la base que usaría esta copia
    // (Archivo_Base_Configurado). Toma el candado.
    EncuentroCopias();
    ~EncuentroCopias() override;

    // La ruta del socket; vacía si no hay dónde ponerlo.
    QString Nombre() const { return nombre_; }

    // Entrega `archivo` a la copia que escucha. true si la otra lo tomó (esta
    // puede terminar); false si no hay otra o no contestó a tiempo.
    bool Entregar(const QString& archivo);

    // Desde ahora recibe los archivos que entreguen otras copias, y suelta el
    // candado. false si no pudo escuchar (el programa sigue igual).
    bool Escuchar();
    bool Escuchando() const;

    // Lo que se hace con cada archivo recibido, de a uno, desde el ciclo de
    // eventos; los que llegaron antes esperan hasta aquí.
    void Atender(std::function<void(const QString& archivo)> atender);

private:
    void Nueva_Conexion();
    void Leer(QLocalSocket* socket);
    void Soltar_Candado();
    void Despachar();

    QString nombre_;
    int candado_ = -1;
    int anotado_ = -1;  // el socket, para las señales
    QLocalServer* servidor_ = nullptr;
    QStringList pendientes_;
    std::function<void(const QString&)> atender_;
    bool atendiendo_ = false;
};

}  // namespace cereza
