#include "ordenes_completas.h"

#include "nucleo/caso/validador.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <limits>

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>
#include <map>
#include <sstream>

#include "nucleo/caso/archivo_casos.h"
#include "nucleo/caso/caso.h"
#include "nucleo/caso/catalogo.h"
#include "nucleo/modelo/citar.h"
#include "nucleo/modelo/escritura.h"
#include "nucleo/modelo/exportar_xlsx.h"
#include "nucleo/modelo/numeros.h"
#include "nucleo/analisis/comparacion.h"
#include "nucleo/analisis/textos.h"
#include "escritorio/resultados/exportar_comparacion.h"
#include "escritorio/resultados/exportar_grafico.h"
#include "nucleo/resultados/indicadores.h"
#include "escritorio/resultados/informe.h"
#include "escritorio/resultados/navegador_raiz.h"
#include "nucleo/resultados/texto_utf8.h"
#include "base/temporales.h"
#include "base/casos.h"
#include "base/conexion.h"
#include "base/esquema.h"
#include "base/sentencias.h"

namespace cereza {
namespace {

// Un nombre de caso o una ruta en la salida: en una terminal, con los
// caracteres de control a la vista (una secuencia de escape en un nombre no
// mueve la pantalla); en un archivo o una tubería, tal cual, como está
// guardado. Los errores los citan siempre (Citar, Limpiar_Mensaje).
bool Es_Terminal(const std::ostream& salida) { return &salida == &std::cout && isatty(STDOUT_FILENO); }

std::string A_La_Vista(const std::ostream& salida, std::string_view texto) {
    return Es_Terminal(salida) ? Limpiar_Texto(texto) : std::string(texto);
}
std::string A_La_Vista(const std::ostream& salida, const QString& ruta) {
    return A_La_Vista(salida, QDir::toNativeSeparators(ruta).toStdString());
}

// La base de --db, que tiene que existir (nunca se pone otra en su lugar); una
// ruta relativa es relativa a la carpeta de trabajo. Sin --db, la del programa
// (la de la carpeta de datos, que se prepara al conectar la primera vez en una
// copia instalada). Vacío = la del programa.
QString Archivo_Base(const std::string& base) {
    if (base.empty()) return {};
    // Un servidor: la dirección tal cual (Conectar_Base dice si no sirve).
    if (Es_Direccion_Servidor(QString::fromStdString(base))) return QString::fromStdString(base);
    const QFileInfo archivo(QString::fromStdString(base));
    if (!archivo.isFile())
        throw ErrorOrden("No existe la base de casos " +
                         Citar_Ruta(QDir::toNativeSeparators(archivo.absoluteFilePath()).toStdString()) + ".");
    return archivo.absoluteFilePath();
}

Caso Abrir_Caso_Guardado(Libro& libro, const std::string& numero, const std::string& base, std::ostream& salida,
                         std::ostream& errores) {
    // Entero y entero todo el texto (QString::toLongLong se detiene en un NUL).
    const auto leido = Leer_Entero(numero, static_cast<std::uint64_t>(std::numeric_limits<qlonglong>::max()));
    if (!leido || *leido < 1) throw std::invalid_argument(Citar(numero) + " no es un número de caso.");
    const auto n = static_cast<qlonglong>(*leido);
    Usar_Archivo_Base(Archivo_Base(base));
    try {
        Conectar_Base();
    } catch (const ErrorConexion& e) {
        throw ErrorOrden(std::string("No se puede abrir la base de casos: ") + e.what());
    }
    const Lectura lectura = Leer_Caso_Guardado(n);
    Cerrar_Base();
    const auto avisar = [&](QString aviso) {
        errores << "cereza-modelo: "
                << Limpiar_Mensaje(aviso.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).toStdString()) << '\n';
    };
    if (!lectura.caso) {
        avisar(lectura.error);
        throw ErrorOrden("No se pudo abrir el caso " + numero + ".");
    }
    // Con un campo en 0 en lugar de su valor, los indicadores serían falsos.
    if (!lectura.ilegibles.empty()) {
        avisar(Describir_Ilegibles(*lectura.caso, lectura.ilegibles));
        throw ErrorOrden("No se muestran los indicadores del caso " + numero + ": tiene valores que no se pueden leer.");
    }
    // Uno que no cumple las reglas entre campos (de una base vieja) se calcula
    // como está guardado, pero se dice: la ventana lo corregiría al abrirlo.
    if (const std::string falla = Falla_Reglas(*lectura.caso); !falla.empty())
        avisar(QString::fromStdString("El caso " + numero + " no cumple una regla de los campos; se calcula como está "
                                      "guardado. " + falla));
    Escribir_Caso(libro, *lectura.caso);
    // La página muestra un error del modelo como $ 0,00 y una TIR que no hay
    // con palabras; aquí se dice el error, como en --comparar: un VAN de 0
    // sería un resultado falso, y los scripts leen "#NUM!".
    CajasIndicadores cajas;
    Calcular_Indicadores(libro, cajas, SinValor::Error_Modelo);
    salida << "Caso\t" << n << ' ' << A_La_Vista(salida, lectura.caso->nombre) << '\n';
    for (const Indicador& i : kIndicadores) salida << i.rotulo << '\t' << cajas[i.caja] << '\n';
    return *lectura.caso;
}

// Las plantillas de gráfico de esos resultados que trae la base de --db.
std::map<QString, Resultado> Leer_Plantillas(const std::string& base, const QStringList& ids) {
    Usar_Archivo_Base(Archivo_Base(base));
    std::map<QString, Resultado> plantillas;
    try {
        Conectar_Base();
        for (const QString& id : ids)
            if (auto fila = Leer_Resultado(id)) plantillas[id] = std::move(*fila);
    } catch (const ErrorConexion& e) {
        throw ErrorOrden(std::string("No se puede abrir la base de casos: ") + e.what());
    } catch (const ErrorBase& e) {
        Cerrar_Base();
        throw ErrorOrden(e.mensaje.toStdString());
    }
    Cerrar_Base();
    return plantillas;
}

// Los ajustes de los gráficos del informe, leídos de una vez de la base.
std::map<std::string, std::string> Leer_Ajustes_Informe(const std::string& base) {
    QStringList ids;
    for (const char* id : kGraficosInforme) ids << QString::fromLatin1(id);
    std::map<std::string, std::string> ajustes;
    for (auto& [id, fila] : Leer_Plantillas(base, ids)) ajustes[id.toStdString()] = fila.setting.toStdString();
    return ajustes;
}

// Los ajustes de los gráficos del informe, como los pide Armar_Informe.
AjustesGrafico Ajustes_Informe(const std::map<std::string, std::string>& ajustes) {
    return [&ajustes](const std::string& id) -> std::optional<std::string> {
        const auto it = ajustes.find(id);
        return it == ajustes.end() ? std::nullopt : std::optional<std::string>(it->second);
    };
}

// El informe sin imprimir, en `carpeta` (se crea si falta): la página y los
// archivos de sus gráficos, como los arma el núcleo.
void Escribir_Carpeta_Informe(Libro& libro, const std::string& carpeta, const std::string& base,
                              const PedidoInforme& pedido, std::ostream& salida) {
    const QString destino = QFileInfo(QString::fromLocal8Bit(carpeta.c_str())).absoluteFilePath();
    const std::map<std::string, std::string> ajustes = Leer_Ajustes_Informe(base);
    if (!QDir().mkpath(destino))
        throw ErrorOrden("No se puede crear la carpeta del informe " +
                         Citar_Ruta(QDir::toNativeSeparators(destino).toStdString()) + ".");
    try {
        const InformeArmado armado = Armar_Informe(libro, pedido, Ajustes_Informe(ajustes), Carpeta_Graficos(), destino);
        salida << "Informe\t" << A_La_Vista(salida, armado.pagina) << '\t' << armado.hojas << " páginas\n";
    } catch (const ErrorInforme& e) {
        throw ErrorOrden(e.mensaje());
    }
}

// El informe: la página se arma aquí y la imprime cereza-informe (que carga el
// navegador), de la misma carpeta que este programa.
void Escribir_Informe_Pdf(Libro& libro, const std::string& archivo, const std::string& base, PedidoInforme pedido,
                          std::ostream& salida) {
    const QString destino = QFileInfo(QString::fromLocal8Bit(archivo.c_str())).absoluteFilePath();
    try {
        Comprobar_Destino_Pdf(destino);  // antes de todo el trabajo
    } catch (const ErrorInforme& e) {
        throw ErrorOrden(e.mensaje());
    }
    const std::map<std::string, std::string> ajustes = Leer_Ajustes_Informe(base);
    // En la carpeta de este proceso: si muere sin poder borrarla (kill -9), el
    // próximo arranque la reconoce y la borra.
    const QString proceso = Carpeta_Proceso();
    if (proceso.isEmpty())
        throw ErrorOrden("No se puede crear la carpeta temporal del informe en " +
                         QDir::toNativeSeparators(Raiz_Procesos()).toStdString() + ".");
    QTemporaryDir carpeta(QDir(proceso).filePath(QStringLiteral("informe-XXXXXX")));
    if (!carpeta.isValid()) throw ErrorOrden("No se puede crear la carpeta temporal del informe: " +
                                             carpeta.errorString().toStdString());
    // Un Ctrl+C en el medio también la borra.
    struct Anotada {
        int lugar;
        ~Anotada() { Soltar_Temporal(lugar); }
    } anotada{Anotar_Temporal(QFile::encodeName(carpeta.path()).toStdString(), true)};
    InformeArmado armado;
    try {
        armado = Armar_Informe(libro, pedido, Ajustes_Informe(ajustes), Carpeta_Graficos(), carpeta.path());
    } catch (const ErrorInforme& e) {
        throw ErrorOrden(e.mensaje());
    }
    const QString programa = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("cereza-informe"));
    QProcess impresora;
    impresora.setProcessChannelMode(QProcess::SeparateChannels);
    // Si este programa termina (una señal, un kill), la impresora también: que
    // no quede imprimiendo sola ni deje su temporal.
    const pid_t padre = getpid();
    impresora.setChildProcessModifier([padre] {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != padre) _exit(1);  // el padre ya no estaba
    });
    impresora.start(programa, {armado.pagina, destino});
    if (!impresora.waitForStarted(10000))
        throw ErrorOrden("No se puede ejecutar " + QDir::toNativeSeparators(programa).toStdString() + ": " +
                         impresora.errorString().toStdString());
    if (!impresora.waitForFinished(180000)) {
        impresora.kill();
        impresora.waitForFinished();
        throw ErrorOrden("cereza-informe no terminó de imprimir el informe en tres minutos.");
    }
    // De lo que escribió, pasan el aviso de root y sus propios motivos; el
    // resto es del navegador (en inglés) y queda solo como detalle de una falla.
    QStringList motivos, ajenas;
    for (const QString& linea : QString::fromLocal8Bit(impresora.readAllStandardError()).split(QLatin1Char('\n'))) {
        const QString limpia = linea.trimmed();
        if (limpia.isEmpty()) continue;
        if (limpia == QString::fromUtf8(kAvisoNavegadorRaiz)) std::cerr << kAvisoNavegadorRaiz << '\n';
        else if (limpia.startsWith(QLatin1String("cereza-informe: "))) motivos << limpia.mid(16);
        else ajenas << limpia;
    }
    if (impresora.exitStatus() != QProcess::NormalExit || impresora.exitCode() != 0) {
        QString motivo = motivos.join(QLatin1Char(' '));
        if (motivo.isEmpty()) {
            motivo = QStringLiteral("El navegador no pudo arrancar para imprimir el informe.");
            if (!ajenas.isEmpty()) motivo += QStringLiteral(" Detalle del navegador: «%1»").arg(ajenas.constLast());
        }
        throw ErrorOrden(motivo.toStdString());
    }
    salida << "Informe\t" << A_La_Vista(salida, destino) << '\t' << armado.hojas << " páginas\n";
}

void Escribir_Grafico_Resultado(Libro& libro, const std::string& id, const std::string& base, const std::string& carpeta,
                      std::ostream& salida) {
    const Grafico* g = Buscar_Grafico(id);
    if (!g) {
        std::string ids;
        for (const Grafico& x : Graficos()) ids += std::string(ids.empty() ? "" : ", ") + x.id;
        throw ErrorOrden("No hay un resultado " + Citar(id) + ". Los resultados son: " + ids + ".");
    }
    // La plantilla del gráfico (su página y su configuración) está en la base de casos.
    const auto plantillas = Leer_Plantillas(base, {QString::fromStdString(id)});
    if (plantillas.empty()) throw ErrorOrden("La base de casos no trae la plantilla del gráfico " + Citar(id) + ".");
    const Resultado* fila = &plantillas.begin()->second;
    const QString dir = carpeta.empty() ? Carpeta_Graficos() : QString::fromStdString(carpeta);
    try {
        const Exportado e = Exportar_Grafico(libro, *g, fila->setting, fila->html, dir);
        salida << e.titulo.toStdString() << '\n';
        if (e.con_total) salida << e.total.toStdString() << '\n';
        salida << "Archivos en " << A_La_Vista(salida, dir) << '\n';
    } catch (const ErrorGrafico& e) {
        throw ErrorOrden(e.mensaje());
    }
}

// Los números de caso de una lista "1,4,7", como los pide la base de casos.
std::vector<qlonglong> Lista_Casos(const std::string& lista) {
    const std::vector<std::int64_t> numeros = Leer_Lista_Casos(lista);
    return {numeros.begin(), numeros.end()};
}

// Un caso dos veces en la lista es seguramente un error de tipeo: compararlo
// consigo mismo o copiarlo dos veces no es lo que se quiso.
void Rechazar_Repetidos(const char* opcion, const std::vector<qlonglong>& numeros) {
    for (std::size_t i = 0; i < numeros.size(); ++i)
        if (std::find(numeros.begin(), numeros.begin() + static_cast<std::ptrdiff_t>(i), numeros[i]) !=
            numeros.begin() + static_cast<std::ptrdiff_t>(i))
            throw std::invalid_argument(std::string(opcion) + ": el caso " + std::to_string(numeros[i]) +
                                        " está dos veces en la lista.");
}

// ¿Son `a` y `b` la misma base? Dos archivos, si son el mismo (por otra ruta o
// un enlace); dos servidores, si coinciden servidor, puerto y base (el usuario
// no cambia la base). Una dirección mal escrita no es igual a nada: la
// conexión dirá después qué tiene.
bool Misma_Base(const std::string& a, const std::string& b) {
    const QString qa = QString::fromStdString(a), qb = QString::fromStdString(b);
    const bool servidor_a = Es_Direccion_Servidor(qa), servidor_b = Es_Direccion_Servidor(qb);
    if (servidor_a != servidor_b) return false;
    if (servidor_a) {
        try {
            const Servidor x = Leer_Direccion(qa), y = Leer_Direccion(qb);
            return x.servidor.compare(y.servidor, Qt::CaseInsensitive) == 0 && x.puerto == y.puerto && x.base == y.base;
        } catch (const ErrorConexion&) {
            return false;
        }
    }
    std::error_code error;
    return std::filesystem::equivalent(a, b, error) && !error;
}

// Los casos de la lista, leídos de la base de --db; los que no se pueden leer
// se avisan y quedan fuera.
std::vector<Caso> Leer_Para_Comparar(const std::string& lista, const std::string& base, std::ostream& errores) {
    const std::vector<qlonglong> numeros = Lista_Casos(lista);
    if (numeros.empty())
        throw std::invalid_argument(Citar(lista) + " no es una lista de números de caso (por ejemplo 1,4,7).");
    if (numeros.size() < kMinimoComparar || numeros.size() > kMaximoComparar)
        throw std::invalid_argument("--comparar compara de " + std::to_string(kMinimoComparar) + " a " +
                                    std::to_string(kMaximoComparar) + " casos; la lista tiene " +
                                    std::to_string(numeros.size()) + ".");
    Rechazar_Repetidos("--comparar", numeros);
    Usar_Archivo_Base(Archivo_Base(base));
    try {
        Conectar_Base();
    } catch (const ErrorConexion& e) {
        throw ErrorOrden(std::string("No se puede abrir la base de casos: ") + e.what());
    }
    LecturaVarios leidos = Leer_Casos_Guardados(numeros);
    Cerrar_Base();
    for (QString aviso : leidos.avisos)
        errores << "cereza-modelo: "
                << Limpiar_Mensaje(aviso.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).toStdString()) << '\n';
    if (leidos.casos.size() < kMinimoComparar) throw ErrorOrden("Quedan menos de dos casos para comparar.");
    return std::move(leidos.casos);
}

// Conecta con la base de `base` (archivo o dirección); `cual` la nombra en el error.
void Conectar_A(const std::string& base, const char* cual) {
    try {
        Usar_Archivo_Base(Archivo_Base(base));
        Conectar_Base();
    } catch (const ErrorConexion& e) {
        Cerrar_Base();
        throw ErrorOrden(std::string("No se puede abrir la base de ") + cual + ": " + e.descripcion.toStdString());
    }
}

// Copia casos de una base a otra con números nuevos; nada se escribe si no
// se leyó entero cada caso elegido. Una base SQLite de destino que no existe
// se crea vacía.
void Copiar_Casos_Entre_Bases(const std::string& desde, const std::string& hasta, const std::string& lista,
                              std::ostream& salida) {
    std::vector<qlonglong> numeros;
    if (!lista.empty()) {
        numeros = Lista_Casos(lista);
        if (numeros.empty())
            throw std::invalid_argument(Citar(lista) + " no es una lista de números de caso (por ejemplo 1,3,5).");
        Rechazar_Repetidos("--casos", numeros);
    }
    if (Misma_Base(desde, hasta))
        throw std::invalid_argument("--copiar-casos: el origen y el destino son la misma base; no se copia nada.");
    Conectar_A(desde, "origen");
    std::vector<Caso> casos;
    try {
        if (numeros.empty())
            for (const CasoListado& c : Listar_Casos()) numeros.push_back(c.id);
        for (const qlonglong n : numeros) {
            Lectura l = Leer_Caso_Guardado(n);
            if (!l.caso) throw ErrorOrden("No se copió ningún caso. " + l.error.simplified().toStdString());
            if (!l.ilegibles.empty())
                throw ErrorOrden("No se copió ningún caso. " +
                                 Describir_Ilegibles(*l.caso, l.ilegibles).simplified().toStdString());
            casos.push_back(std::move(*l.caso));
        }
    } catch (const ErrorBase& e) {
        Cerrar_Base();
        throw ErrorOrden("No se copió ningún caso: " + e.mensaje.toStdString());
    } catch (...) {
        Cerrar_Base();
        throw;
    }
    Cerrar_Base();
    if (casos.empty()) {
        salida << "La base de origen no tiene casos: no se copió nada.\n";
        return;
    }
    // Un nombre con un carácter de control (de una base vieja) no se copia ni
    // se cambia por otro: la copia sería de otro caso, y un servidor ni
    // siquiera guarda el NUL. Se dice antes de tocar el destino.
    for (std::size_t i = 0; i < casos.size(); ++i)
        if (const std::string falla = Falla_Nombre_Caso(casos[i].nombre); !falla.empty())
            throw ErrorOrden("No se copió ningún caso. El caso " + std::to_string(numeros[i]) + ": " + falla +
                             " Cámbiele el nombre en la base de origen y vuelva a copiar.");
    const QString destino = QString::fromStdString(hasta);
    GuardadoVarios guardado;
    const auto guardar = [&] {
        guardado = Guardar_Casos_Nuevos(casos);
        if (!guardado.error.isEmpty()) throw ErrorBase(guardado.error.simplified());
    };
    if (!Es_Direccion_Servidor(destino) && !QFileInfo::exists(destino)) {
        // Una base nueva nace entera: con todos los casos o no aparece.
        try {
            Crear_Base_Entera(destino, guardar);
        } catch (const ErrorConexion& e) {
            throw ErrorOrden(e.descripcion.simplified().toStdString());
        }
    } else {
        Conectar_A(hasta, "destino");
        try {
            guardar();
        } catch (const ErrorBase& e) {
            Cerrar_Base();
            throw ErrorOrden(e.mensaje.toStdString());
        }
        Cerrar_Base();
    }
    salida << "Origen\tDestino\tNombre\n";
    for (std::size_t i = 0; i < casos.size(); ++i)
        salida << numeros[i] << '\t' << guardado.numeros[i] << '\t' << A_La_Vista(salida, casos[i].nombre) << '\n';
}

// Conecta con la base de --db (la del programa si no se dio).
void Conectar_Con(const std::string& base) {
    Usar_Archivo_Base(Archivo_Base(base));
    try {
        Conectar_Base();
    } catch (const ErrorConexion& e) {
        Cerrar_Base();
        throw ErrorOrden(std::string("No se puede abrir la base de casos: ") + e.what());
    }
}

// Los casos de la lista, leídos enteros de la base, van a un archivo de casos.
void Exportar_Casos_A_Archivo(const std::string& lista, const std::string& archivo, const std::string& base,
                              std::ostream& salida) {
    const std::vector<qlonglong> numeros = Lista_Casos(lista);
    if (numeros.empty())
        throw std::invalid_argument(Citar(lista) + " no es una lista de números de caso (por ejemplo 1,3,5).");
    Rechazar_Repetidos("--exportar-casos", numeros);
    Conectar_Con(base);
    const LecturaEnteros leidos = Leer_Casos_Enteros(numeros);
    Cerrar_Base();
    if (!leidos.error.isEmpty()) throw ErrorOrden("No se exportó ningún caso. " + leidos.error.simplified().toStdString());
    try {
        Escribir_Archivo_Casos(archivo, leidos.casos);
    } catch (const ErrorArchivoCasos& e) {
        throw ErrorOrden(std::string("No se exportó ningún caso. ") + e.what());
    }
    salida << "Caso\tNombre\n";
    for (const Caso& c : leidos.casos) salida << c.numero << '\t' << A_La_Vista(salida, c.nombre) << '\n';
    salida << "Archivo\t" << A_La_Vista(salida, std::filesystem::absolute(archivo).string()) << '\n';
}

// Los casos de un archivo van a la base con números nuevos, en una sola
// transacción: si uno no se puede leer o guardar, no queda ninguno.
void Importar_Casos_De_Archivo(const std::string& archivo, const std::string& base, std::ostream& salida) {
    std::vector<Caso> casos;
    try {
        casos = Leer_Archivo_Casos(archivo);
    } catch (const ErrorArchivoCasos& e) {
        throw ErrorOrden(std::string("No se importó ningún caso. ") + e.what());
    }
    Conectar_Con(base);
    const GuardadoVarios guardado = Guardar_Casos_Nuevos(casos);
    Cerrar_Base();
    if (!guardado.error.isEmpty()) throw ErrorOrden(guardado.error.simplified().toStdString());
    salida << "Origen\tDestino\tNombre\n";
    for (std::size_t i = 0; i < casos.size(); ++i)
        salida << casos[i].numero << '\t' << guardado.numeros[i] << '\t' << A_La_Vista(salida, casos[i].nombre)
               << '\n';
}

// El primer caso del archivo, en el libro; lo devuelve sin número: no es un
// caso de esta base.
Caso Abrir_Primer_Caso(Libro& libro, const std::string& archivo) {
    Caso caso;
    try {
        caso = Leer_Archivo_Casos(archivo).front();
    } catch (const ErrorArchivoCasos& e) {
        throw ErrorOrden(e.what());
    }
    // "0.00" es como la base guarda un campo vacío: vale 0, como al abrirlo de la base.
    for (const DefCampo& def : Catalogo())
        if (caso.Texto(def.pagina, def.indice) == "0.00") caso.Definir_Texto(def.pagina, def.indice, "0");
    Escribir_Caso(libro, caso);
    caso.numero = 0;
    return caso;
}

class OrdenesConBibliotecas : public OrdenesCompletas {
public:
    void Abrir_Caso(Libro& libro, const std::string& numero, const std::string& base, std::ostream& salida,
                    std::ostream& errores) override {
        caso_ = Abrir_Caso_Guardado(libro, numero, base, salida, errores);
    }
    void Escribir_Informe(Libro& libro, const std::string& archivo, const std::string& base,
                          const PedidoInformeLinea& linea, std::ostream& salida) override {
        Escribir_Informe_Pdf(libro, archivo, base, Pedido_Informe(linea), salida);
    }
    void Escribir_Informe_Html(Libro& libro, const std::string& carpeta, const std::string& base,
                               const PedidoInformeLinea& linea, std::ostream& salida) override {
        Escribir_Carpeta_Informe(libro, carpeta, base, Pedido_Informe(linea), salida);
    }
    void Escribir_Grafico(Libro& libro, const std::string& id, const std::string& base, const std::string& carpeta,
                          std::ostream& salida) override {
        Escribir_Grafico_Resultado(libro, id, base, carpeta, salida);
    }
    void Exportar_Planilla(Libro& libro, const std::string& archivo) override { Exportar_Xlsx(libro, archivo); }
    void Comparar(const std::string& lista, const std::string& base, std::ostream& salida,
                  std::ostream& errores) override {
        Comparacion c = Comparar_Casos(Leer_Para_Comparar(lista, base, errores));
        for (CasoComparado& caso : c.casos) caso.nombre = A_La_Vista(salida, caso.nombre);
        salida << Texto_Comparacion(c, false, SinValor::Error_Modelo);
    }
    void Exportar_Comparacion(const std::string& lista, const std::string& base, const std::string& archivo) override {
        // Los avisos ya salieron con --comparar.
        std::ostringstream callados;
        const Comparacion c = Comparar_Casos(Leer_Para_Comparar(lista, base, callados));
        Exportar_Comparacion_Xlsx(c, false, QString::fromStdString(archivo));
    }

    void Copiar_Casos(const std::string& desde, const std::string& hasta, const std::string& lista,
                      std::ostream& salida) override {
        Copiar_Casos_Entre_Bases(desde, hasta, lista, salida);
    }
    void Exportar_Casos(const std::string& lista, const std::string& archivo, const std::string& base,
                        std::ostream& salida) override {
        Exportar_Casos_A_Archivo(lista, archivo, base, salida);
    }
    void Importar_Casos(const std::string& archivo, const std::string& base, std::ostream& salida) override {
        Importar_Casos_De_Archivo(archivo, base, salida);
    }
    void Abrir_Archivo_Casos(Libro& libro, const std::string& archivo) override {
        caso_ = Abrir_Primer_Caso(libro, archivo);
    }
    std::string Ruta_Base(const std::string& base) override {
        const QString texto = QString::fromStdString(base);
        if (Es_Direccion_Servidor(texto)) return {};
        if (!base.empty()) return base;
        // La del programa: la de la configuración (o la de CEREZA_BASE).
        try {
            Usar_Archivo_Base({});
            const QString archivo = Archivo_Base_Configurado();
            if (Es_Direccion_Servidor(archivo) || !QDir::isAbsolutePath(archivo)) return {};
            return QFile::encodeName(archivo).toStdString();
        } catch (const ErrorConexion&) {
            return {};  // una dirección mal escrita: la conexión lo dirá
        }
    }

private:
    PedidoInforme Pedido_Informe(const PedidoInformeLinea& linea) const {
        PedidoInforme pedido;
        if (linea.nombre_entradas.empty() && caso_) {
            pedido.nombre = caso_->nombre;
            pedido.numero = caso_->numero;
            pedido.caso = caso_;
        } else {
            pedido.nombre = linea.nombre_entradas;
        }
        pedido.fecha = Fecha_Informe(QDate::currentDate());
        pedido.analisis = linea.analisis;
        pedido.riesgo = linea.riesgo;
        return pedido;
    }

    std::optional<Caso> caso_;  // el del último --caso
};

}  // namespace

OrdenesCompletas& Ordenes_Completas() {
    static OrdenesConBibliotecas ordenes;
    return ordenes;
}

int Ejecutar_Ordenes(const std::vector<std::string>& argumentos, Libro& libro, std::ostream& salida,
                     std::ostream& errores) {
    return Ejecutar_Ordenes(argumentos, [&libro]() -> Libro& { return libro; }, salida, errores, &Ordenes_Completas());
}

}  // namespace cereza
