// Guardar y abrir casos: los textos de los campos de la ventana principal van a
// la base y vuelven de ella a los campos (y, por ellos, al modelo).
#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "input/formulario.h"
#include "store/sentencias.h"  // kMaxNumeroCaso

namespace cereza {

class Formulario;

// La respuesta a una pregunta de Sí, No o Cancelar (Esc es Cancelar).
enum class Respuesta { Si, No, Cancelar };

// Lo que guardar y abrir piden a la ventana del caso.
class VentanaCaso {
public:
    virtual ~VentanaCaso() = default;
    // El número del caso (vacío si nunca se guardó) y su nombre.
    virtual QString Numero() const = 0;
    virtual void Definir_Numero(const QString& numero) = 0;
    virtual QString Nombre() const = 0;
    virtual void Definir_Nombre(const QString& nombre) = 0;
    // "Desea sobrescribir el caso": Sí sobrescribe, No guarda una copia con
    // otro número, Cancelar (o Esc) no guarda nada.
    virtual Respuesta Preguntar_Sobrescribir() = 0;
    // El nombre de la copia; nullopt si se cancela.
    virtual std::optional<QString> Pedir_Nombre_Copia() = 0;
    virtual void Informar(const QString& texto) = 0;
    virtual void Avisar_Error(const QString& texto) = 0;
    // Avance de la carga (la barra de la lista de casos) y su primera página.
    virtual void Progreso(int porcentaje) = 0;
    virtual void Mostrar_Primera_Pagina() = 0;
};

// Un caso sin ventana a la vista (línea de órdenes, base de ejemplo): nunca
// pregunta (no sobrescribe, no hay nombre de copia), el foco no se mueve, y
// cada aviso o error queda en `avisos`.
class CasoSinVentana : public VentanaCaso, public Vista {
public:
    CasoSinVentana(QString numero, QString nombre) : numero_(std::move(numero)), nombre_(std::move(nombre)) {}
    QString Numero() const override { return numero_; }
    void Definir_Numero(const QString& n) override { numero_ = n; }
    QString Nombre() const override { return nombre_; }
    void Definir_Nombre(const QString& n) override { nombre_ = n; }
    Respuesta Preguntar_Sobrescribir() override { return Respuesta::Cancelar; }
    std::optional<QString> Pedir_Nombre_Copia() override { return std::nullopt; }
    void Informar(const QString&) override {}
    void Avisar_Error(const QString& t) override { avisos << t; }
    void Progreso(int) override {}
    void Mostrar_Primera_Pagina() override {}
    void Mensaje_Critico(const QString& t) override { avisos << t; }
    void Dar_Foco(Campo&) override {}
    bool Visible() const override { return false; }
    void Mostrar_Subpagina_Inversiones(int) override {}

    QStringList avisos;

private:
    QString numero_, nombre_;
};

// Guarda el caso de la ventana. Devuelve true si quedó guardado.
bool Guardar_Caso(Formulario& formulario, VentanaCaso& ventana);

// Un campo cuyo valor guardado no se pudo leer como número.
struct ValorIlegible {
    int pagina;
    int indice;
    QString guardado;  // el texto guardado; vacío si no era texto (NULL, binario, infinito)
};

// Llena la ventana con el caso de su número y lo escribe en el modelo. Si el
// caso no se puede leer avisa y devuelve false; la base no cambia.
// Un valor guardado que no se puede leer como número no se toma en silencio:
// el caso se abre igual con ese campo en 0 (así el usuario lo corrige y
// guarda) y un solo Avisar_Error nombra el caso y cada campo, por su página y
// su título. Esos campos quedan además en `ilegibles`, si se pide.
bool Cargar_Caso(Formulario& formulario, VentanaCaso& ventana, std::vector<ValorIlegible>* ilegibles = nullptr);

}  // namespace cereza
