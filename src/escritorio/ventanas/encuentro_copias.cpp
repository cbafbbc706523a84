#include "escritorio/ventanas/encuentro_copias.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include "base/conexion.h"
#include "base/temporales.h"
#include "nucleo/modelo/escritura.h"

namespace cereza {
namespace {

// Lo más largo que se acepta en una línea (una ruta, en base64).
constexpr qint64 kLargoLinea = 64 * 1024;
// Lo que espera la copia nueva: conectarse es inmediato si la otra escucha;
// contestar, lo que tarde su ciclo de eventos en atenderla.
constexpr int kEsperaConexion = 2000;
constexpr int kEsperaRespuesta = 10000;

const QByteArray kPedido = "ARCHIVO ";
const QByteArray kTomado = "TOMADO";
const QByteArray kConfirmado = "SI";

// ¿Es del mismo usuario el proceso del otro lado del socket?
bool Mismo_Usuario(qintptr descriptor) {
    struct ucred otro {};
    socklen_t largo = sizeof otro;
    if (descriptor < 0 || getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &otro, &largo) != 0)
        return false;
    return otro.uid == geteuid();
}

// La base que usaría esta copia, tal como la distinguen dos copias: un
// archivo por su ruta real; un servidor por su dirección (sin clave).
QString Base_Usada() {
    try {
        const QString base = Archivo_Base_Configurado();
        if (Es_Direccion_Servidor(base)) return base;
        const QString real = QFileInfo(base).canonicalFilePath();
        return real.isEmpty() ? base : real;
    } catch (const std::exception&) {
        return {};
    }
}

QString Nombre_Encuentro() {
    const QString raiz = Raiz_Procesos();
    const QString base = Base_Usada();
    if (raiz.isEmpty() || base.isEmpty()) return {};
    const QByteArray huella = QCryptographicHash::hash(base.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    const QString nombre = QDir(raiz).filePath(QStringLiteral("copias-%1").arg(QString::fromLatin1(huella)));
    // La ruta de un socket tiene que caber en sockaddr_un (108 bytes).
    return QFile::encodeName(nombre).size() < 100 ? nombre : QString();
}

}  // namespace

EncuentroCopias::EncuentroCopias() : nombre_(Nombre_Encuentro()) {
    if (nombre_.isEmpty()) return;
    const QByteArray candado = QFile::encodeName(nombre_ + QStringLiteral(".candado"));
    candado_ = open(candado.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (candado_ >= 0) (void)flock(candado_, LOCK_EX);
}

EncuentroCopias::~EncuentroCopias() {
    Soltar_Candado();
    if (servidor_) {
        servidor_->close();  // borra el socket: la próxima copia no busca a esta
        delete servidor_;
    }
    Soltar_Temporal(anotado_);
}

void EncuentroCopias::Soltar_Candado() {
    if (candado_ < 0) return;
    close(candado_);  // suelta el flock
    candado_ = -1;
}

bool EncuentroCopias::Entregar(const QString& archivo) {
    if (nombre_.isEmpty() || archivo.isEmpty()) return false;
    QLocalSocket socket;
    socket.connectToServer(nombre_);
    if (!socket.waitForConnected(kEsperaConexion) || !Mismo_Usuario(socket.socketDescriptor())) return false;
    // La ruta entera (la carpeta de trabajo de esta copia no es la de la otra),
    // en base64: un nombre de archivo puede llevar cualquier byte.
    const QByteArray ruta = QFile::encodeName(QFileInfo(archivo).absoluteFilePath()).toBase64();
    socket.write(kPedido + ruta + '\n');
    if (!socket.waitForBytesWritten(kEsperaConexion)) return false;
    const QDeadlineTimer plazo(kEsperaRespuesta);
    while (!socket.canReadLine()) {
        if (plazo.hasExpired() || socket.bytesAvailable() > kLargoLinea ||
            !socket.waitForReadyRead(static_cast<int>(plazo.remainingTime())))
            return false;
    }
    if (socket.readLine(kLargoLinea).trimmed() != kTomado) return false;
    // Recién con la confirmación la otra importa: si esta se cansó de esperar
    // y arranca sola, el archivo no se importa dos veces.
    socket.write(kConfirmado + '\n');
    if (!socket.waitForBytesWritten(kEsperaConexion)) return false;
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(kEsperaConexion);
    return true;
}

bool EncuentroCopias::Escuchar() {
    struct Soltar {
        EncuentroCopias* e;
        ~Soltar() { e->Soltar_Candado(); }
    } soltar{this};
    if (nombre_.isEmpty() || servidor_) return servidor_ != nullptr;
    {
        // Otra copia ya escucha: sigue siendo ella la que recibe.
        QLocalSocket prueba;
        prueba.connectToServer(nombre_);
        if (prueba.waitForConnected(kEsperaConexion)) {
            prueba.abort();
            return false;
        }
    }
    // El socket de una copia que murió sin cerrarlo.
    QLocalServer::removeServer(nombre_);
    auto* servidor = new QLocalServer(this);
    servidor->setSocketOptions(QLocalServer::UserAccessOption);
    if (!servidor->listen(nombre_)) {
        delete servidor;
        return false;
    }
    servidor_ = servidor;
    connect(servidor_, &QLocalServer::newConnection, this, &EncuentroCopias::Nueva_Conexion);
    // Ctrl+C o un SIGTERM también lo borran (Instalar_Limpieza_Senales).
    anotado_ = Anotar_Temporal(QFile::encodeName(servidor_->fullServerName()).toStdString(), false);
    return true;
}

bool EncuentroCopias::Escuchando() const { return servidor_ && servidor_->isListening(); }

void EncuentroCopias::Nueva_Conexion() {
    while (QLocalSocket* socket = servidor_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!Mismo_Usuario(socket->socketDescriptor())) {
            socket->abort();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { Leer(socket); });
        if (socket->bytesAvailable() > 0) Leer(socket);
    }
}

void EncuentroCopias::Leer(QLocalSocket* socket) {
    while (socket->canReadLine()) {
        const QByteArray linea = socket->readLine(kLargoLinea).trimmed();
        const QString ruta = socket->property("ruta").toString();
        if (ruta.isEmpty() && linea.startsWith(kPedido)) {
            const QString recibida = QFile::decodeName(QByteArray::fromBase64(linea.mid(kPedido.size())));
            if (recibida.isEmpty() || !QDir::isAbsolutePath(recibida)) {
                socket->abort();
                return;
            }
            socket->setProperty("ruta", recibida);
            socket->write(kTomado + '\n');
            socket->flush();
        } else if (!ruta.isEmpty() && linea == kConfirmado) {
            socket->disconnectFromServer();
            pendientes_ << ruta;
            Despachar();
            return;
        } else {
            socket->abort();
            return;
        }
    }
    if (socket->bytesAvailable() > kLargoLinea) socket->abort();
}

void EncuentroCopias::Atender(std::function<void(const QString&)> atender) {
    atender_ = std::move(atender);
    Despachar();
}

void EncuentroCopias::Despachar() {
    if (!atender_ || atendiendo_ || pendientes_.isEmpty()) return;
    // Desde el ciclo de eventos, no desde el manejador del socket: atender
    // puede mostrar cuadros y esperar al usuario.
    QTimer::singleShot(0, this, [this] {
        if (!atender_ || atendiendo_ || pendientes_.isEmpty()) return;
        atendiendo_ = true;
        const QString archivo = pendientes_.takeFirst();
        atender_(archivo);
        atendiendo_ = false;
        Despachar();
    });
}

}  // namespace cereza
