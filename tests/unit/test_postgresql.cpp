// What holds of PostgreSQL as a store alone: connections that end at any octet, members that come and go,
// others that hold its locks.
#include "MagasinEssai.h"
#include "PostgresEssai.h"
#include "RelaisEssai.h"

#include <future>
#include <random>

using namespace essais;
using namespace testing;

namespace {

Demande demande(Operation operation, const Vol& vol) { return {operation, std::make_shared<Fiche>(vol)}; }

std::string refus(const std::string& base)
{
    try {
        ouvrirMagasin(base, {});
    } catch (const ErreurMagasin& erreur) {
        return erreur.what();
    }
    return "";
}

class TestPostgresql : public Test
{
  protected:
    std::string sql(const std::string& ordre) const { return _postgres.demander(ordre, _base); }
    /// Until a connection of the server waits for that.
    void attendre(const std::string& quoi) const
    {
        const auto fin = std::chrono::steady_clock::now() + Programme::PATIENCE;
        while (sql("SELECT count(*) FROM pg_stat_activity WHERE datname = '" + _base + "' AND " + quoi) ==
               "0") {
            ASSERT_LT(std::chrono::steady_clock::now(), fin) << quoi;
            std::this_thread::yield();
        }
    }
    void regler(const std::string& reglage) const
    {
        sql("ALTER SYSTEM " + reglage);
        sql("SELECT pg_reload_conf()");
    }

    PostgresEssai& _postgres = PostgresEssai::celui();
    const std::string _base = _postgres.creerBase();
    const std::string _uri = _postgres.uri(_base);
};

/// Groups that leave a trace if they are done twice, or not at all, each on what the last one has left.
class Suite
{
  public:
    Suite(const Ouvert& parRelais, const Ouvert& direct) : _parRelais(parRelais), _direct(direct)
    {
        executer(direct, Operation::cree, volNul("toujours"));
        executer(direct, Operation::cree, volNul("AF0"));
    }

    void essayer(const std::string& ou)
    {
        const std::string avant = "AF" + std::to_string(_rang);
        const std::string apres = "AF" + std::to_string(++_rang);
        Vol modification = volNul("toujours");
        modification.m_gpiste = apres.c_str();
        std::vector<Demande> demandes{
            demande(Operation::cree, volPlein(apres)), demande(Operation::cree, volNul("toujours")),
            demande(Operation::modifie, modification), demande(Operation::supprime, volNul(avant.c_str())),
            demande(Operation::modifie, volNul("inconnu"))};
        EXPECT_THAT(executer(_parRelais, demandes), ElementsAre(FAIT, EXISTE_DEJA, FAIT, FAIT, INTROUVABLE))
            << ou;
        EXPECT_EQ(contenu(*demandes[2].vol), contenu(modification)) << ou;
        EXPECT_THAT(lister(_direct, volNul()), ElementsAre(apres, "toujours")) << ou;
        EXPECT_EQ(contenu(*executer(_direct, Operation::consulte, volNul("toujours")).vol),
                  contenu(modification))
            << ou;
    }

  private:
    const Ouvert& _parRelais;
    const Ouvert& _direct;
    int _rang = 0;
};

} // namespace

// The connection ends between any two messages of a group, and inside them, on the way there and back: the
// group is done once, and what is told of it is what was done.
TEST_F(TestPostgresql, UnLotEstFaitUneFoisOuQueLaConnexionSoitCoupee)
{
    Relais relais(_postgres.port());
    const Ouvert parRelais(_postgres.uri(_base, relais.port()));
    const Ouvert direct(_uri);
    Suite suite(parRelais, direct);
    suite.essayer("prepared");
    relais.compter();
    suite.essayer("whole");
    for (const Relais::Sens sens : {Relais::ALLER, Relais::RETOUR}) {
        int coupes = 0;
        const std::vector<std::size_t> places = relais.frontieres(sens);
        for (const std::size_t place : places)
            for (const std::size_t octets : {place, place + 3}) {
                relais.couper(sens, octets);
                suite.essayer((sens == Relais::ALLER ? "there, " : "back, ") + std::to_string(octets));
                coupes += relais.aCoupe() ? 1 : 0;
                relais.compter();
                suite.essayer("after it");
                if (HasFailure())
                    return;
            }
        EXPECT_GT(coupes, 30);
        EXPECT_GE(coupes, static_cast<int>(places.size()) * 2 - 4);
        relais.compter();
        suite.essayer("whole");
    }
    EXPECT_GT(parRelais.magasin->etat().reconnexions, 60u);
    EXPECT_TRUE(parRelais.magasin->etat().utilisable);
    EXPECT_EQ(sql("SELECT count(*) FROM marque"), "2");
}

// A commit that was sent may arrive after its connection is taken for lost: it counts, and is waited for.
TEST_F(TestPostgresql, UnCommitQuiArriveTardCompte)
{
    Relais relais(_postgres.port());
    const Ouvert parRelais(_postgres.uri(_base, relais.port()));
    const Ouvert direct(_uri);
    Suite suite(parRelais, direct);
    suite.essayer("prepared");
    relais.compter();
    suite.essayer("whole");
    const std::vector<std::size_t> places = relais.frontieres(Relais::ALLER);
    relais.retenir(places[places.size() - 5]); // before Bind, Describe, Execute, Sync of the commit
    const std::future<void> essai = std::async(std::launch::async, [&] { suite.essayer("late"); });
    attendre("wait_event_type = 'Lock'");
    EXPECT_EQ(sql("SELECT count(*) FROM pg_stat_activity WHERE state = 'idle in transaction'"), "1");
    relais.relacher();
}

// Where the database was told not to commit before another machine has it, no answer goes out without that.
TEST_F(TestPostgresql, UnCommitQuiNEstPasReparesNEstPasAnnonce)
{
    const Ouvert magasin(_uri);
    executer(magasin, Operation::cree, volNul("AF1"));
    const auto demander = [&](const char* nom) {
        return std::async(std::launch::async, [&magasin, nom] {
            Demande creation = demande(Operation::cree, volNul(nom));
            magasin.ecriture->executer({&creation});
            return creation.resultat;
        });
    };
    // The setting holds some time after it was read: until then commits wait for nobody.
    const auto bloquer = [&](const char* nom) {
        regler("SET synchronous_standby_names = 'absent'");
        for (std::future<int> creation = demander(nom);; creation = demander(nom)) {
            while (creation.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
                if (sql("SELECT count(*) FROM pg_stat_activity WHERE wait_event = 'SyncRep'") != "0")
                    return creation;
        }
    };
    std::future<int> creation = bloquer("AF2");
    const std::string attente =
        "SELECT pg_cancel_backend(pid) FROM pg_stat_activity WHERE wait_event = 'SyncRep'";
    sql(attente); // committed here, and nowhere else
    attendre("wait_event = 'SyncRep'");
    EXPECT_EQ(creation.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
    sql("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE wait_event = 'SyncRep'");
    attendre("wait_event = 'SyncRep'");
    EXPECT_EQ(creation.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
    regler("RESET synchronous_standby_names");
    EXPECT_THAT(creation.get(), AnyOf(FAIT, EXISTE_DEJA)); // by a try before

    // A stop in the midst of it leaves the outcome open.
    creation = bloquer("AF3");
    magasin.magasin->presser();
    EXPECT_EQ(creation.get(), ISSUE_INCONNUE);
    regler("RESET synchronous_standby_names");
}

// Whoever asks while the database is away waits for it; a stop ends that, with a code that is true.
TEST_F(TestPostgresql, UneBaseQuiSEnVaEtRevientNeFaitEchouerPersonne)
{
    const Ouvert magasin(_uri);
    executer(magasin, Operation::cree, volNul("AF1"));
    lister(magasin, volNul());
    const auto demander = [&](Operation operation, const char* nom) {
        return std::async(std::launch::async, [&magasin, operation, nom] {
            Demande celle = demande(operation, volNul(nom));
            if (operation == Operation::consulte)
                magasin.lecture->consulter({&celle});
            else
                magasin.ecriture->executer({&celle});
            return celle.resultat;
        });
    };
    _postgres.arreter();
    std::future<int> creation = demander(Operation::cree, "AF2");
    std::future<int> consultation = demander(Operation::consulte, "AF1");
    while (magasin.magasin->etat().utilisable)
        std::this_thread::yield();
    EXPECT_THAT(refus(_uri), HasSubstr("127.0.0.1"));
    _postgres.demarrer();
    EXPECT_EQ(creation.get(), FAIT);
    EXPECT_EQ(consultation.get(), FAIT);
    EXPECT_THAT(lister(magasin, volNul()), ElementsAre("AF1", "AF2"));

    _postgres.arreter();
    creation = demander(Operation::cree, "AF3");
    while (magasin.magasin->etat().utilisable)
        std::this_thread::yield();
    magasin.magasin->presser();
    EXPECT_EQ(creation.get(), ECHEC_MAGASIN);
    _postgres.demarrer();
}

// Two servers that take each other's locks: one begins again, neither fails. A lock of somebody else that
// lasts is nobody's fault.
TEST_F(TestPostgresql, UnInterblocageNeCouteQueDuTemps)
{
    constexpr int VOLS = 400;
    const Ouvert un(_uri);
    const Ouvert autre(_uri);
    std::vector<Demande> modifications;
    for (int i = 0; i < VOLS; ++i)
        modifications.push_back(demande(Operation::cree, volNul(("AF" + std::to_string(i)).c_str())));
    executer(un, modifications);
    for (Demande& modification : modifications)
        modification.operation = Operation::modifie;
    const auto modifier = [&](const Ouvert& magasin, std::vector<Demande> demandes) {
        return std::async(std::launch::async,
                          [&magasin, demandes]() mutable { return executer(magasin, demandes); });
    };
    const auto interblocages = [this] {
        sql("SELECT pg_stat_force_next_flush()");
        return sql("SELECT deadlocks FROM pg_stat_database WHERE datname = '" + _base + "'");
    };
    std::vector<Demande> inverses(modifications.rbegin(), modifications.rend());
    for (int tour = 0; tour < 50 && (tour < 3 || interblocages() == "0"); ++tour) {
        std::future<std::vector<int>> une = modifier(un, modifications);
        EXPECT_THAT(executer(autre, inverses), Each(FAIT));
        EXPECT_THAT(une.get(), Each(FAIT));
    }
    EXPECT_NE(interblocages(), "0");
}

// Only what the database refuses fails: a key too long for its index.
TEST_F(TestPostgresql, DUnLotSeulCeQuiEstEnCauseEchoue)
{
    const Ouvert magasin(_uri);
    std::mt19937 hasard(1); // NOLINT(cert-msc51-cpp): what cannot be compressed, the same each time
    std::string longue;
    while (longue.size() < 10000)
        longue += static_cast<char>(1 + hasard() % 255);
    std::vector<Demande> demandes;
    for (int i = 0; i < 100; ++i)
        demandes.push_back(
            demande(Operation::cree, volNul(i == 37 ? longue.c_str() : std::to_string(i).c_str())));
    std::vector<int> resultats = executer(magasin, demandes);
    EXPECT_EQ(std::exchange(resultats[37], FAIT), ECHEC_MAGASIN);
    EXPECT_THAT(resultats, Each(FAIT));
    EXPECT_EQ(lister(magasin, volNul(), 1 << 20).size(), 99u);
}

TEST_F(TestPostgresql, UneBaseInutilisableEstRefuseeEnUneLigneSansLeMotDePasse)
{
    sql("CREATE TABLE autre (x int)");
    EXPECT_THAT(refus(_uri), HasSubstr("ce n'est pas une base de vols"));
    sql("DROP TABLE autre");
    ASSERT_EQ("", refus(_uri));
    sql("COMMENT ON TABLE vol IS 'cdv-serveur, version 2'");
    EXPECT_THAT(refus(_uri), HasSubstr("schéma de version 2, version 1 attendue"));

    const std::string serveur = "@127.0.0.1:" + std::to_string(_postgres.port());
    EXPECT_THAT(refus("postgresql://cdv:se?secret" + serveur + "/inconnue?application_name=secret"),
                AllOf(HasSubstr("postgresql://cdv" + serveur + "/inconnue : "), HasSubstr("does not exist"),
                      Not(HasSubstr("secret")), Not(HasSubstr("\n"))));
    for (const std::string& uri : std::initializer_list<std::string>{
             "postgresql://cdv:sec/ret" + serveur + "/cdv", "postgresql://cdv:sec@ret" + serveur + "/cdv",
             "postgresql://cdv:%ret" + serveur + "/cdv"})
        EXPECT_THAT(refus(uri), AllOf(HasSubstr("mal formée"), Not(HasSubstr("sec")), Not(HasSubstr("ret"))))
            << uri;
}
