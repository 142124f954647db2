"""World sea ports as (UN/LOCODE, name): the local or English name under which the port is
commonly listed. Polish ports come from polish_ports.py."""

PORTS = """
DEHAM Hamburg
DEBRE Bremen
DEBRV Bremerhaven
DEWVN Wilhelmshaven
DEEME Emden
DECUX Cuxhaven
DEBRB Brunsbüttel
DEBKE Brake
DENHA Nordenham
DEPAP Papenburg
DEKEL Kiel
DELBC Lübeck
DETRV Travemünde
DERSK Rostock
DEWIS Wismar
DEPUT Puttgarden
NLRTM Rotterdam
NLAMS Amsterdam
NLVLI Vlissingen
NLTNZ Terneuzen
NLMOE Moerdijk
NLDOR Dordrecht
NLDZL Delfzijl
NLEEM Eemshaven
NLIJM IJmuiden
NLDHR Den Helder
NLHAR Harlingen
NLHVH Hoek van Holland
BEANR Antwerp
BEZEE Zeebrugge
BEGNE Ghent
BEOST Ostend
FRLEH Le Havre
FRDKK Dunkerque
FRCQF Calais
FRBOL Boulogne-sur-Mer
FRDPE Dieppe
FRURO Rouen
FRCER Cherbourg
FRSML Saint-Malo
FRROS Roscoff
FRBES Brest
FRLRT Lorient
FRSNR Saint-Nazaire
FRNTE Nantes
FRLRH La Rochelle
FRBOD Bordeaux
FRBAY Bayonne
FRMRS Marseille
FRFOS Fos-sur-Mer
FRSET Sète
FRTLN Toulon
FRNCE Nice
FRAJA Ajaccio
FRBIA Bastia
GBFXT Felixstowe
GBHRW Harwich
GBIPS Ipswich
GBLON London
GBLGP London Gateway
GBTIL Tilbury
GBDVR Dover
GBSOU Southampton
GBPME Portsmouth
GBPLY Plymouth
GBBRS Bristol
GBAVO Avonmouth
GBCDF Cardiff
GBNPT Newport
GBPTB Port Talbot
GBMLF Milford Haven
GBHLY Holyhead
GBLIV Liverpool
GBGLW Glasgow
GBBEL Belfast
GBABD Aberdeen
GBINV Invergordon
GBLER Lerwick
GBGRG Grangemouth
GBLEI Leith
GBTYN Tyne
GBSUN Sunderland
GBHTP Hartlepool
GBTEE Teesport
GBHUL Hull
GBGOO Goole
GBIMM Immingham
GBGSY Grimsby
GBKLN King's Lynn
GBGTY Great Yarmouth
IEDUB Dublin
IEORK Cork
IEROE Rosslare
IEWAT Waterford
IEFOV Foynes
IEGWY Galway
DKCPH Copenhagen
DKAAR Aarhus
DKAAL Aalborg
DKEBJ Esbjerg
DKFRC Fredericia
DKFDH Frederikshavn
DKHIR Hirtshals
DKKAL Kalundborg
DKKOG Køge
DKODE Odense
DKRAN Randers
DKHLS Helsingør
DKGED Gedser
DKROD Rødby
DKRNN Rønne
DKNEX Nexø
FOTHO Tórshavn
SEGOT Gothenburg
SESTO Stockholm
SENYN Nynäshamn
SESOE Södertälje
SEMMA Malmö
SEHEL Helsingborg
SETRG Trelleborg
SEYST Ystad
SEAHU Åhus
SEKAA Karlskrona
SEKAN Karlshamn
SEKLR Kalmar
SEOXE Oxelösund
SENRK Norrköping
SEVST Västerås
SEVBY Visby
SEHAD Halmstad
SEVAG Varberg
SEUDD Uddevalla
SEGVX Gävle
SESDL Sundsvall
SEUME Umeå
SESFT Skellefteå
SEPIT Piteå
SELLA Luleå
FIHEL Helsinki
FIKTK Kotka
FIHMN Hamina
FISKV Sköldvik
FILOV Loviisa
FIHKO Hanko
FIINK Inkoo
FITKU Turku
FINLI Naantali
FIMHQ Mariehamn
FIUKI Uusikaupunki
FIRAU Rauma
FIPOR Pori
FIKAS Kaskinen
FIVAA Vaasa
FIJAK Pietarsaari
FIKOK Kokkola
FIRAA Raahe
FIOUL Oulu
FIKEM Kemi
FITOR Tornio
EETLL Tallinn
EEMUG Muuga
EESLM Sillamäe
LVRIX Riga
LVVNT Ventspils
LVLPX Liepāja
LTKLJ Klaipėda
RULED Saint Petersburg
RUULU Ust-Luga
RUPRI Primorsk
RUVYS Vysotsk
RUVYG Vyborg
RUKGD Kaliningrad
RUBLT Baltiysk
RUMMK Murmansk
RUARH Arkhangelsk
RUNVS Novorossiysk
RUTUA Tuapse
RUTAM Taman
RUROV Rostov-on-Don
RUVVO Vladivostok
RUNJK Nakhodka
RUVYP Vostochny
NOOSL Oslo
NODRM Drammen
NOMSS Moss
NOFRK Fredrikstad
NOLAR Larvik
NOPOR Porsgrunn
NOBVK Brevik
NOKRS Kristiansand
NOEGE Egersund
NOSVG Stavanger
NOHAU Haugesund
NOBGO Bergen
NOMON Mongstad
NOFRO Florø
NOAES Ålesund
NOTRD Trondheim
NOMQN Mo i Rana
NOBOO Bodø
NONVK Narvik
NOTOS Tromsø
NOHFT Hammerfest
NOKKN Kirkenes
ISREY Reykjavík
ISHAF Hafnarfjörður
ISGRT Grundartangi
ISAKU Akureyri
ESPAS Pasajes
ESBIO Bilbao
ESSDR Santander
ESGIJ Gijón
ESFRO Ferrol
ESLCG A Coruña
ESMPG Marín
ESVGO Vigo
ESHUV Huelva
ESSVQ Sevilla
ESCAD Cádiz
ESALG Algeciras
ESAGP Málaga
ESMOT Motril
ESLEI Almería
ESCAR Cartagena
ESALC Alicante
ESVLC Valencia
ESCAS Castellón
ESTAR Tarragona
ESBCN Barcelona
ESPMI Palma de Mallorca
ESLPA Las Palmas
ESSCT Santa Cruz de Tenerife
ESCEU Ceuta
ESMLN Melilla
PTVDC Viana do Castelo
PTLEI Leixões
PTAVE Aveiro
PTFDF Figueira da Foz
PTLIS Lisbon
PTSET Setúbal
PTSIE Sines
PTPRM Portimão
PTFNC Funchal
PTPDL Ponta Delgada
ITGOA Genoa
ITSVN Savona
ITVDL Vado Ligure
ITSPE La Spezia
ITMDC Marina di Carrara
ITLIV Livorno
ITPIO Piombino
ITCVV Civitavecchia
ITNAP Naples
ITSAL Salerno
ITGIT Gioia Tauro
ITMSN Messina
ITMLZ Milazzo
ITPMO Palermo
ITCTA Catania
ITAUG Augusta
ITCAG Cagliari
ITOLB Olbia
ITPTO Porto Torres
ITTAR Taranto
ITBDS Brindisi
ITBRI Bari
ITAOI Ancona
ITRAN Ravenna
ITVCE Venice
ITMNF Monfalcone
ITTRS Trieste
MTMAR Marsaxlokk
MTMLA Valletta
SIKOP Koper
HRRJK Rijeka
HRPUY Pula
HRZAD Zadar
HRSIB Šibenik
HRSPU Split
HRPLE Ploče
HRDBV Dubrovnik
MEBAR Bar
ALDRZ Durrës
ALVOA Vlorë
GRPIR Piraeus
GRLAV Lavrion
GREEU Elefsina
GRSKG Thessaloniki
GRKVA Kavala
GRAXD Alexandroupoli
GRVOL Volos
GRGPA Patras
GRIGO Igoumenitsa
GRHER Heraklion
GRRHO Rhodes
TRIST Istanbul
TRAMR Ambarlı
TRHAY Haydarpaşa
TRTEK Tekirdağ
TRCKZ Çanakkale
TRBDM Bandırma
TRGEM Gemlik
TRDRC Derince
TRIZT Izmit
TRALI Aliağa
TRIZM Izmir
TRAYT Antalya
TRMER Mersin
TRISK Iskenderun
TRSSX Samsun
TRTZX Trabzon
CYLMS Limassol
CYLCA Larnaca
ILHFA Haifa
ILASH Ashdod
ILETH Eilat
LBBEY Beirut
LBKYE Tripoli
SYLTK Latakia
SYTTS Tartus
EGALY Alexandria
EGEDK El Dekheila
EGDAM Damietta
EGPSD Port Said
EGSUZ Suez
EGADA Adabiya
EGSOK Ain Sokhna
LYTIP Tripoli
LYMRA Misurata
LYBEN Benghazi
TNBIZ Bizerte
TNTUN Tunis
TNRAD Radès
TNSUS Sousse
TNSFA Sfax
TNGAE Gabès
DZALG Algiers
DZBJA Béjaïa
DZSKI Skikda
DZAAE Annaba
DZORN Oran
DZAZW Arzew
DZMOS Mostaganem
MAPTM Tanger Med
MATNG Tangier
MANDR Nador
MAMOH Mohammedia
MACAS Casablanca
MAJFL Jorf Lasfar
MASFI Safi
MAAGA Agadir
BGVAR Varna
BGBOJ Burgas
ROCND Constanța
ROMID Midia
ROMAG Mangalia
ROGAL Galați
ROBRA Brăila
UAODS Odesa
UAILK Chornomorsk
UAYUZ Pivdennyi
UAKHE Kherson
UAIZM Izmail
UARNI Reni
UAMPW Mariupol
UAERD Berdiansk
GEPTI Poti
GEBUS Batumi
AZBAK Baku
AEJEA Jebel Ali
AEDXB Dubai
AESHJ Sharjah
AEKLF Khor Fakkan
AEFJR Fujairah
AEAUH Abu Dhabi
AEMZD Mina Zayed
AERUW Ruwais
SAJED Jeddah
SAKAC King Abdullah Port
SAYNB Yanbu
SADMM Dammam
SAJUB Jubail
SARTA Ras Tanura
QADOH Doha
QAHMD Hamad Port
QARLF Ras Laffan
QAUMS Mesaieed
BHKBS Khalifa Bin Salman
BHMIN Mina Salman
KWSWK Shuwaikh
KWSAA Shuaiba
KWMEA Mina al Ahmadi
OMSOH Sohar
OMMCT Muscat
OMDQM Duqm
OMSLL Salalah
IRBND Bandar Abbas
IRBUZ Bushehr
IRBKM Bandar Imam Khomeini
IQUQR Umm Qasr
IQBSR Basra
JOAQJ Aqaba
YEADE Aden
YEHOD Hodeidah
DJJIB Djibouti
SDPZU Port Sudan
ERMSW Massawa
INMUN Mundra
INIXY Kandla
INPAV Pipavav
INHZA Hazira
INBOM Mumbai
INNSA Nhava Sheva
INMRM Mormugao
INIXE Mangalore
INCOK Cochin
INTUT Tuticorin
INMAA Chennai
INKAT Kattupalli
INVTZ Visakhapatnam
INPRT Paradip
INHAL Haldia
INCCU Kolkata
PKKHI Karachi
PKBQM Port Qasim
PKGWD Gwadar
LKCMB Colombo
LKGAL Galle
MVMLE Malé
BDCGP Chittagong
BDMGL Mongla
MMRGN Yangon
THBKK Bangkok
THLCH Laem Chabang
THMAT Map Ta Phut
THSGZ Songkhla
KHKOS Sihanoukville
VNSGN Ho Chi Minh City
VNCMT Cai Mep
VNVUT Vung Tau
VNUIH Quy Nhon
VNDAD Da Nang
VNHPH Haiphong
MYPKG Port Klang
MYTPP Tanjung Pelepas
MYPGU Pasir Gudang
MYPEN Penang
MYKUA Kuantan
MYBTU Bintulu
MYKCH Kuching
MYBKI Kota Kinabalu
SGSIN Singapore
IDTPP Tanjung Priok
IDJKT Jakarta
IDSRG Semarang
IDSUB Surabaya
IDBLW Belawan
IDDUM Dumai
IDBTM Batam
IDPLM Palembang
IDPNJ Panjang
IDBDJ Banjarmasin
IDBPN Balikpapan
IDMAK Makassar
BNMUA Muara
PHMNL Manila
PHMNN Manila North Harbour
PHMNS Manila South Harbour
PHSFS Subic Bay
PHBTG Batangas
PHCEB Cebu
PHILO Iloilo
PHCGY Cagayan de Oro
PHDVO Davao
PHGES General Santos
CNSHA Shanghai
CNNGB Ningbo
CNZOS Zhoushan
CNTAC Taicang
CNNTG Nantong
CNZJG Zhangjiagang
CNJIA Jiangyin
CNLYG Lianyungang
CNRZH Rizhao
CNTAO Qingdao
CNWEI Weihai
CNYNT Yantai
CNTSN Tianjin
CNTXG Xingang
CNTGS Tangshan
CNCFD Caofeidian
CNSHP Qinhuangdao
CNDLC Dalian
CNYIK Yingkou
CNFOC Fuzhou
CNQZJ Quanzhou
CNXMN Xiamen
CNSWA Shantou
CNSZX Shenzhen
CNYTN Yantian
CNSHK Shekou
CNCWN Chiwan
CNDGG Dongguan
CNCAN Guangzhou
CNHUA Huangpu
CNNSA Nansha
CNZUH Zhuhai
CNZHA Zhanjiang
CNHAK Haikou
CNBHY Beihai
CNFAN Fangcheng
HKHKG Hong Kong
MOMFM Macau
TWKEL Keelung
TWTPE Taipei
TWTXG Taichung
TWKHH Kaohsiung
KRPUS Busan
KRMAS Masan
KRKAN Gwangyang
KRYOS Yeosu
KRMOK Mokpo
KRKUV Gunsan
KRPTK Pyeongtaek
KRINC Incheon
KRUSN Ulsan
KRKPO Pohang
KRTGH Donghae
KPNAM Nampo
KPWON Wonsan
JPTYO Tokyo
JPYOK Yokohama
JPKWS Kawasaki
JPCHB Chiba
JPKSM Kashima
JPSMZ Shimizu
JPNGO Nagoya
JPYKK Yokkaichi
JPOSA Osaka
JPUKB Kobe
JPMIZ Mizushima
JPHIJ Hiroshima
JPMOJ Moji
JPKKJ Kitakyushu
JPHKT Hakata
JPNGS Nagasaki
JPNAH Naha
JPKIJ Niigata
JPTMK Tomakomai
JPHKD Hakodate
AUBNE Brisbane
AUGLT Gladstone
AUHPT Hay Point
AUMKY Mackay
AUABP Abbot Point
AUTSV Townsville
AUCNS Cairns
AUDRW Darwin
AUPHE Port Hedland
AUDAM Dampier
AUGET Geraldton
AUFRE Fremantle
AUKWI Kwinana
AUBUY Bunbury
AUEPR Esperance
AUADL Adelaide
AUWYA Whyalla
AUMEL Melbourne
AUGEX Geelong
AUBWT Burnie
AUHBA Hobart
AUPKL Port Kembla
AUSYD Sydney
AUBTB Port Botany
AUNTL Newcastle
NZAKL Auckland
NZTRG Tauranga
NZNPE Napier
NZNPL New Plymouth
NZWLG Wellington
NZNSN Nelson
NZLYT Lyttelton
NZTIU Timaru
NZPOE Port Chalmers
NZDUD Dunedin
NZBLU Bluff
PGPOM Port Moresby
PGLAE Lae
SBHIR Honiara
VUVLI Port Vila
NCNOU Nouméa
FJSUV Suva
FJLTK Lautoka
WSAPW Apia
TOTBU Nuku'alofa
PFPPT Papeete
MHMAJ Majuro
MRNDB Nouadhibou
MRNKC Nouakchott
SNDKR Dakar
GMBJL Banjul
GWOXB Bissau
GNCKY Conakry
GNKMR Kamsar
SLFNA Freetown
LRMLW Monrovia
LRUCN Buchanan
CIABJ Abidjan
CISPY San-Pédro
GHTKD Takoradi
GHTEM Tema
TGLFW Lomé
BJCOO Cotonou
NGLOS Lagos
NGAPP Apapa
NGTIN Tin Can Island
NGWAR Warri
NGPHC Port Harcourt
NGONN Onne
NGBON Bonny
NGCBQ Calabar
CMDLA Douala
CMKBI Kribi
GQSSG Malabo
GQBSG Bata
GALBV Libreville
GAOWE Owendo
GAPOG Port-Gentil
CGPNR Pointe-Noire
CDBOA Boma
CDMAT Matadi
AOCAB Cabinda
AOLAD Luanda
AOLOB Lobito
AOMSZ Namibe
NAWVB Walvis Bay
NALUD Lüderitz
ZASDB Saldanha Bay
ZACPT Cape Town
ZAMZY Mossel Bay
ZAPLZ Port Elizabeth
ZAZBA Ngqura
ZAELS East London
ZADUR Durban
ZARCB Richards Bay
MZMPM Maputo
MZBEW Beira
MZMNC Nacala
MGTMM Toamasina
MGMJN Mahajanga
MUPLU Port Louis
REPDG Le Port
SCPOV Victoria
KMYVA Moroni
TZDAR Dar es Salaam
TZZNZ Zanzibar
TZTGT Tanga
KEMBA Mombasa
KELAU Lamu
SOMGQ Mogadishu
SOBBO Berbera
CVRAI Praia
CVMIN Mindelo
CAVAN Vancouver
CAPRR Prince Rupert
CATHU Thunder Bay
CATOR Toronto
CAHAM Hamilton
CAMTR Montreal
CAQUE Quebec
CABCO Baie-Comeau
CASEI Sept-Îles
CASJB Saint John
CAHAL Halifax
CASJF St. John's
USSEA Seattle
USTIW Tacoma
USPDX Portland
USOAK Oakland
USSFO San Francisco
USLAX Los Angeles
USLGB Long Beach
USSAN San Diego
USANC Anchorage
USHNL Honolulu
USBOS Boston
USNYC New York
USEWR Newark
USPHL Philadelphia
USILG Wilmington (Delaware)
USBAL Baltimore
USORF Norfolk
USILM Wilmington (North Carolina)
USCHS Charleston
USSAV Savannah
USJAX Jacksonville
USPEF Port Everglades
USMIA Miami
USTPA Tampa
USMOB Mobile
USMSY New Orleans
USBTR Baton Rouge
USLCH Lake Charles
USBPT Beaumont
USHOU Houston
USGLS Galveston
USCRP Corpus Christi
USDLH Duluth
USCHI Chicago
USDET Detroit
USCLE Cleveland
MXESE Ensenada
MXZLO Manzanillo
MXLZC Lázaro Cárdenas
MXATM Altamira
MXTAM Tampico
MXVER Veracruz
MXCOA Coatzacoalcos
MXPGO Progreso
MXCZM Cozumel
GTSTC Santo Tomás de Castilla
GTPRQ Puerto Quetzal
BZBZE Belize City
HNPCR Puerto Cortés
SVAQJ Acajutla
NICIO Corinto
CRLIO Puerto Limón
PABLB Balboa
PACTB Cristóbal
PAMIT Manzanillo
PAONX Colón
CUHAV Havana
CUMAR Mariel
JMKIN Kingston
BSFPO Freeport
BSNAS Nassau
DOSDQ Santo Domingo
DOHAI Río Haina
DOCAU Caucedo
PRSJU San Juan
SXPHI Philipsburg
GPPTP Pointe-à-Pitre
MQFDF Fort-de-France
LCCAS Castries
BBBGI Bridgetown
TTPOS Port of Spain
TTPTS Point Lisas
AWORJ Oranjestad
CWWIL Willemstad
COBAQ Barranquilla
COSMR Santa Marta
COCTG Cartagena
COBUN Buenaventura
VEMAR Maracaibo
VEPBL Puerto Cabello
VELAG La Guaira
GYGEO Georgetown
SRPBM Paramaribo
GFDDC Dégrad des Cannes
ECGYE Guayaquil
ECESM Esmeraldas
PEPAI Paita
PECLL Callao
PEMRI Matarani
CLARI Arica
CLIQQ Iquique
CLMJS Mejillones
CLANF Antofagasta
CLVAP Valparaíso
CLSAI San Antonio
CLTAL Talcahuano
CLSVE San Vicente
CLCNL Coronel
CLPMC Puerto Montt
CLPUQ Punta Arenas
ARUSH Ushuaia
ARBHI Bahía Blanca
ARNEC Necochea
ARMDQ Mar del Plata
ARBUE Buenos Aires
ARCMP Campana
ARZAE Zárate
ARROS Rosario
ARSLO San Lorenzo
UYMVD Montevideo
UYNVP Nueva Palmira
PYASU Asunción
BRRIG Rio Grande
BRPOA Porto Alegre
BRIBB Imbituba
BRITJ Itajaí
BRNVT Navegantes
BRIOA Itapoá
BRSFS São Francisco do Sul
BRPNG Paranaguá
BRSSZ Santos
BRRIO Rio de Janeiro
BRVIX Vitória
BRTUB Tubarão
BRSSA Salvador
BRARB Aratu
BRSUA Suape
BRREC Recife
BRPEC Pecém
BRFOR Fortaleza
BRITQ Itaqui
BRSLZ São Luís
BRBEL Belém
BRVLC Vila do Conde
BRSTM Santarém
BRMAO Manaus
"""


def ports():
    result = []
    seen = set()
    for line in PORTS.strip().splitlines():
        code, name = line.split(" ", 1)
        if code in seen:
            continue
        seen.add(code)
        result.append((code, name.strip()))
    return result
