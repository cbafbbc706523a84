// Las reglas de edición de los campos: lo único de la página que habla con el
// despachador de campos del núcleo (Tomar_Foco, Tecla, Texto_Escrito, Pegar,
// Dejar_Campo, Tabular…). Cada verbo devuelve un objeto «Cambios»: los campos
// que cambiaron, adónde va el foco, el aviso o el mensaje junto al campo, la
// ayuda, las elecciones y si el modelo cambió.

export function Abrir_Reglas(nucleo) {
  return new Reglas_Nucleo(nucleo);
}

// Los verbos del núcleo tal cual.
class Reglas_Nucleo {
  constructor(nucleo) { this.nucleo = nucleo; }
  Estado_Formulario() { return this.nucleo.Estado_Formulario(); }
  Tomar_Foco(p, i) { return this.nucleo.Tomar_Foco(p, i); }
  Dejar_Campo(p, i) { return this.nucleo.Dejar_Campo(p, i); }
  Tecla(p, i, codigo) { return this.nucleo.Tecla(p, i, codigo); }
  Texto_Escrito(p, i, texto) { return this.nucleo.Texto_Escrito(p, i, texto); }
  Pegar(p, i, texto) { return this.nucleo.Pegar(p, i, texto); }
  Tabular(p, i, atras) { return this.nucleo.Tabular(p, i, atras); }
  Elegir_Maquinaria_Propia(si) { return this.nucleo.Elegir_Maquinaria_Propia(si); }
  Elegir_Metodo(m) { return this.nucleo.Elegir_Metodo(m); }
  Usar_Marco() { return this.nucleo.Usar_Marco(); }
  Cambiar_Pagina(p) { return this.nucleo.Cambiar_Pagina(p); }
  Llenar_Con_Caso(caso) { return this.nucleo.Llenar_Con_Caso(caso); }
  Caso_Actual() { return this.nucleo.Caso_Actual(); }
  Huella() { return JSON.stringify(this.nucleo.Huella()); }
  // Un caso nuevo como lo arma la ventana, en la forma de los archivos.
  Caso_Nuevo() {
    this.nucleo.Abrir_Modelo();
    this.nucleo.Estado_Formulario();
    return this.nucleo.Caso_Actual();
  }
  // Un caso escrito como líneas Hoja!Ref=valor (el ejemplo), en la forma de los archivos.
  Caso_De_Entradas(texto, origen) {
    this.nucleo.Abrir_Modelo();
    this.nucleo.Escribir_Caso(this.nucleo.Caso_De_Entradas(texto, origen));
    return this.nucleo.Caso_Actual();
  }
  Leer_Archivo_Casos(texto, origen) { return this.nucleo.Leer_Archivo_Casos(texto, origen); }
  Texto_Archivo_Casos(casos) { return this.nucleo.Texto_Archivo_Casos(casos).texto; }
}
